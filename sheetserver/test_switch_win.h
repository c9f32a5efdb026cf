// The test build of the server (sheetserver_test.exe, and sheetserver.dll of the in-process
// tests) reads a switch from a file "sheetserver.test" beside the program, which only a test
// writes. The switch shortens the download deadlines, records each call and each object's end
// in a log, and makes the server slow, busy or die, so that the client can be tried against
// what a real spreadsheet application does.
//
// These are the points where the server asks the switch. In the server that ships
// (sheetserver.exe, built without SHEETSERVER_TEST_BUILD) they are empty and compile to
// nothing: it holds no switch and no code that exists for tests.
#pragma once

#include "sheetserver/client_watch.h"

#include <windows.h>
#include <oaidl.h>

#include <cstddef>
#include <cstdint>

namespace sheetserver {

#ifdef SHEETSERVER_TEST_BUILD

// Reads the switch, once, when the server process starts serving (COM initialised), and plays
// a busy server if it asks; EndTestSwitch undoes that before COM is uninitialised, and
// ServerEnded records the end once it is (COM has then disconnected every object).
void StartTestSwitch();
void EndTestSwitch();
void ServerEnded();
void LogCall(ITypeInfo* type, DISPID id, WORD flags, const DISPPARAMS& params);
void LogObjectEnd(ITypeInfo* type);
void BeforeOpen();
void AfterOpen();
// How much of a piece of the CSV file SaveAs writes: half of it when the server is to die in
// SaveAs. AfterSavedPiece then ends the process.
std::size_t LengthToWrite(std::size_t length);
void AfterSavedPiece();
// The time without calls after which the client is taken to be gone ("idle-ms=N"), and the
// moment the server so decides.
std::uint32_t ClientIdleLimitMs();
void ClientTakenAsGone();

#else

inline void StartTestSwitch() {}
inline void EndTestSwitch() {}
inline void ServerEnded() {}
inline void LogCall(ITypeInfo*, DISPID, WORD, const DISPPARAMS&) {}
inline void LogObjectEnd(ITypeInfo*) {}
inline void BeforeOpen() {}
inline void AfterOpen() {}
inline std::size_t LengthToWrite(std::size_t length) {
    return length;
}
inline void AfterSavedPiece() {}
inline std::uint32_t ClientIdleLimitMs() {
    return kClientIdleLimitMs;
}
inline void ClientTakenAsGone() {}

#endif

} // namespace sheetserver
