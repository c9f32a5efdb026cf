// The test build of the server: sheetserver_test.exe, and sheetserver.dll of the in-process
// tests and the benchmarks, are the server's objects compiled with SHEETSERVER_TEST_BUILD and
// linked with test_switch_win.cpp, which gives the hook points of sheetserver/test_hooks_win.h.
// The test build reads a switch from a file "sheetserver.test" beside the program, which only
// a test writes. The switch shortens the download deadlines and the idle limit, records each
// call and each object's end in a log, and makes the server slow, busy or die, so that the
// client can be tried against what a real spreadsheet application does.
#pragma once

#include "sheetserver/test_hooks_win.h"

namespace sheetserver {

// Shortens the download deadlines, for a test that runs the server in its own process.
void SetDownloadLimitsForTest(const DownloadLimits& limits);

} // namespace sheetserver
