// Helpers for tests that start the real velmora.exe and look at it from outside.
#pragma once

#include "demo/remote_list_win.h"

#include <windows.h>

#include <string>
#include <vector>

namespace velmora::test {

// A started program from the test program's folder; ended by force if a test leaves it running.
class Program {
public:
    explicit Program(const char* file = "velmora.exe", const std::string& arguments = "");
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    bool Started() const { return started_; }
    // The program's main window, once it is shown.
    HWND MainWindow(int timeoutMs = 10000);
    // The exit code once the process has ended, or -2 when it is still running.
    long ExitCode(int timeoutMs = 10000);
    // Ends the process at once, as a crash or a forced end would: nothing of it is run down.
    void Kill();

private:
    PROCESS_INFORMATION process_{};
    bool started_ = false;
};

HWND ChildOfClass(HWND parent, const char* className, int nth = 0);
std::vector<HWND> ChildrenOfClass(HWND parent, const char* className);
void Foreground(HWND hwnd);

// The temporary folder, with its backslash.
std::string TempFolder();

// The fetch's temporary files (template*.csv) in the temporary folder.
int TemporaryCsvFiles();

// Runs a program beside the test program with the arguments; its exit code, -2 when it is still
// running after the time-out, -3 when it could not be started.
long RunBeside(const char* file, const char* arguments, int timeoutMs = 10000);

// The stand-in as the tests' prefix has it registered: the test build of the server, with the
// test switch (sheetserver.test beside it). sheetserver.exe, as it ships, has no switch.
inline constexpr const char* kTestServer = "sheetserver_test.exe";

// While it lives, "Excel.Application" names nothing: the test server is unregistered, and
// registered again when the object goes.
class SheetServerUnregistered {
public:
    SheetServerUnregistered();
    ~SheetServerUnregistered();
    SheetServerUnregistered(const SheetServerUnregistered&) = delete;
    SheetServerUnregistered& operator=(const SheetServerUnregistered&) = delete;
    bool Done() const { return done_; }

private:
    bool done_ = false;
};

} // namespace velmora::test
