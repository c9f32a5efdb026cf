/*
 * Starts programs that sit beside the test program and watches them from outside. Program owns one
 * started process: it finds that process's visible top-level window titled "Velmora" by
 * enumerating windows, and it waits for the process to end or ends it by force. The free helpers
 * find child windows by class, bring a window to the front, count the fetch's temporary CSV files,
 * and run a program to its end for its exit code. SheetServerUnregistered uses RunBeside to
 * unregister the test server when it is built, and registers it again when it goes, but only if
 * the unregistering returned 0.
 */
#include "tests/windows/program_support_win.h"

#include "tests/windows/test_support_win.h"

#include <commctrl.h>

namespace velmora::test {

Program::Program(const char* file, const std::string& arguments) {
    std::string command = "\"" + BesideTestProgram(file) + "\" " + arguments;
    STARTUPINFOA startup{sizeof startup};
    // The program path is quoted so that a folder with spaces still parses as one program name,
    // and the command stays in a modifiable buffer for CreateProcessA.
    started_ = ::CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                                nullptr, &startup, &process_);
}

Program::~Program() {
    if (!started_)
        return;
    // A zero time-out only polls: a process that is still running is ended with exit code 99
    // before both handles are closed, so no test leaves a program behind.
    if (::WaitForSingleObject(process_.hProcess, 0) == WAIT_TIMEOUT)
        ::TerminateProcess(process_.hProcess, 99);
    ::CloseHandle(process_.hThread);
    ::CloseHandle(process_.hProcess);
}

void Program::Kill() {
    // The wait of up to 5 s happens only when the termination was accepted.
    if (started_ && ::TerminateProcess(process_.hProcess, 99))
        ::WaitForSingleObject(process_.hProcess, 5000);
}

namespace {

struct WindowSearch {
    DWORD pid;
    HWND found;
};

// EnumWindows: the visible "Velmora" window of the process searched for.
BOOL CALLBACK FindMainWindow(HWND hwnd, LPARAM param) {
    auto& s = *reinterpret_cast<WindowSearch*>(param);
    DWORD pid = 0;
    ::GetWindowThreadProcessId(hwnd, &pid);
    // The window must be both visible and titled exactly "Velmora", so hidden windows of the same
    // process and message boxes with other titles are skipped; FALSE stops the enumeration at the
    // first match.
    if (pid == s.pid && ::IsWindowVisible(hwnd) && WindowText(hwnd) == "Velmora") {
        s.found = hwnd;
        return FALSE;
    }
    return TRUE;
}

} // namespace

HWND Program::MainWindow(int timeoutMs) {
    // One deadline covers both WaitForInputIdle and the polling. For example, a 10000 ms limit
    // with the window shown after 300 ms returns after roughly 300 ms.
    const ULONGLONG deadline = ::GetTickCount64() + timeoutMs;
    ::WaitForInputIdle(process_.hProcess, timeoutMs);
    while (::GetTickCount64() < deadline) {
        WindowSearch search{process_.dwProcessId, nullptr};
        ::EnumWindows(FindMainWindow, reinterpret_cast<LPARAM>(&search));
        if (search.found)
            return search.found;
        ::Sleep(20);
    }
    return nullptr;
}

long Program::ExitCode(int timeoutMs) {
    if (::WaitForSingleObject(process_.hProcess, timeoutMs) != WAIT_OBJECT_0)
        return -2;
    DWORD code = 0;
    ::GetExitCodeProcess(process_.hProcess, &code);
    return static_cast<long>(code);
}

HWND ChildOfClass(HWND parent, const char* className, int nth) {
    HWND child = nullptr;
    // Each FindWindowExA call continues after the previous child, so nth = 0 is the first child of
    // the class and nth = 1 the second.
    for (int i = 0; i <= nth; ++i)
        child = ::FindWindowExA(parent, child, className, nullptr);
    return child;
}

void Foreground(HWND hwnd) {
    ::SetForegroundWindow(hwnd);
    // The foreground change may not take effect at once, so messages are pumped for up to 2 s
    // until the window really is in front; the outcome is not reported.
    PumpUntil([&] { return ::GetForegroundWindow() == hwnd; }, 2000);
}

std::vector<HWND> ChildrenOfClass(HWND parent, const char* className) {
    std::vector<HWND> children;
    for (HWND child = nullptr; (child = ::FindWindowExA(parent, child, className, nullptr));)
        children.push_back(child);
    return children;
}

std::string TempFolder() {
    char folder[MAX_PATH] = {};
    ::GetTempPathA(MAX_PATH, folder);
    return folder;
}

int TemporaryCsvFiles() {
    char folder[MAX_PATH] = {};
    ::GetTempPathA(MAX_PATH, folder);
    WIN32_FIND_DATAA data{};
    HANDLE find = ::FindFirstFileA((std::string(folder) + "template*.csv").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE)
        return 0;
    // FindFirstFileA has already matched one file, so counting starts at 1; no match returns 0
    // before any handle needs closing.
    int count = 1;
    while (::FindNextFileA(find, &data))
        ++count;
    ::FindClose(find);
    return count;
}

long RunBeside(const char* file, const char* arguments, int timeoutMs) {
    std::string command = "\"" + BesideTestProgram(file) + "\" " + arguments;
    STARTUPINFOA startup{sizeof startup};
    PROCESS_INFORMATION process{};
    if (!::CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                          &startup, &process))
        return -3;
    // The code is preset to -2, so a process that outlives the time-out reports -2 and is left
    // running.
    DWORD code = static_cast<DWORD>(-2);
    if (::WaitForSingleObject(process.hProcess, timeoutMs) == WAIT_OBJECT_0)
        ::GetExitCodeProcess(process.hProcess, &code);
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
    return static_cast<long>(code);
}

// done_ is true only when unregistering exited with 0, and only then does the destructor register
// the server again.
SheetServerUnregistered::SheetServerUnregistered()
    : done_(RunBeside(kTestServer, "/UnregServer") == 0) {}

SheetServerUnregistered::~SheetServerUnregistered() {
    if (done_)
        RunBeside(kTestServer, "/RegServer");
}

} // namespace velmora::test
