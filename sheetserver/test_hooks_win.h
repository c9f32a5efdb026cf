// The seam between the server and its test build: the points where a build with
// SHEETSERVER_TEST_BUILD may record a call or act otherwise (tests/sheetserver/ says how). In
// the server that ships they are empty inline functions that give the server's own values, and
// compile to nothing: sheetserver.exe holds no code of the test build.
#pragma once

#include "sheetserver/client_watch.h"
#include "sheetserver/download_win.h"

#include <windows.h>
#include <oaidl.h>

#include <cstddef>
#include <cstdint>

namespace sheetserver {

#ifdef SHEETSERVER_TEST_BUILD

// When the server process starts serving (COM initialised); EndTestSwitch before COM is
// uninitialised, and ServerEnded once it is (COM has then disconnected every object).
void StartTestSwitch();
void EndTestSwitch();
void ServerEnded();
void LogCall(ITypeInfo* type, DISPID id, WORD flags, const DISPPARAMS& params);
void LogObjectEnd(ITypeInfo* type);
void BeforeOpen();
void AfterOpen();
// How much of a piece of the CSV file SaveAs writes, and what follows each piece.
std::size_t LengthToWrite(std::size_t length);
void AfterSavedPiece();
// The time without calls after which the client is taken to be gone, and the moment the
// server so decides.
std::uint32_t ClientIdleLimitMs();
void ClientTakenAsGone();
// The deadlines and caps of a download.
DownloadLimits DownloadLimitsInForce();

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
inline DownloadLimits DownloadLimitsInForce() {
    return {};
}

#endif

} // namespace sheetserver
