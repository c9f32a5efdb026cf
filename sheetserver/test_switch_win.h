// The test-only switch of sheetserver.exe: a file "sheetserver.test" beside the program, which
// only a test writes. It shortens the download deadlines, records each call and each object's
// end in a log, and makes the server slow, busy or die, so that the client can be tried against
// what a real spreadsheet application does. Without the file, as on every user's machine, and
// always in the DLL, nothing of it is in force.
#pragma once

#include "sheetserver/download_win.h"

#include <windows.h>
#include <oaidl.h>

#include <optional>
#include <string>

namespace sheetserver {

struct TestSwitch {
    std::wstring callLog;                 // "log=PATH": a UTF-8 line per call and per object end
    DWORD slowOpenMs = 0;                 // "slow-open-ms=N": Open waits this long first
    DWORD busyMs = 0;                     // "busy-ms=N": calls are rejected this long after Open
    bool dieInOpen = false;               // "die-in=Open": the process ends inside Open
    bool dieInSaveAs = false;             // "die-in=SaveAs": it ends once part of the file is out
    std::optional<DownloadLimits> limits; // "timeouts=CONNECT,SILENCE,TOTAL" in milliseconds
};

// The switch in force; empty unless LoadTestSwitch found the file.
const TestSwitch& CurrentTestSwitch();
// Reads the file, if there is one; called once, at the start of the server process.
void LoadTestSwitch(const std::wstring& path);

// What the switch asks at each point; each does nothing when it is off.
void LogCall(ITypeInfo* type, DISPID id, WORD flags, const DISPPARAMS& params);
void LogObjectEnd(ITypeInfo* type);
void LogLine(const std::string& line);
void BeforeOpen();
void AfterOpen();
void AfterSavedPiece();
// True while the server plays busy: incoming calls are to be rejected with "retry later".
bool PlayingBusy();

} // namespace sheetserver
