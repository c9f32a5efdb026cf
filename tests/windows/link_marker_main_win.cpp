// A marker program for the link tests: each run appends its command line, and a line end, to
// a file beside itself named after it ("<path of the program>.log"). Registered as a scheme's
// handler it shows which links reached that handler; placed where a traversal link points, it
// shows that a link started a program.
#include "kit/handles_win.h"

#include <windows.h>

#include <string>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    char self[MAX_PATH] = {};
    const DWORD length = ::GetModuleFileNameA(nullptr, self, MAX_PATH);
    if (length == 0 || length == MAX_PATH)
        return 1;
    const std::string log = std::string(self, length) + ".log";
    const kit::UniqueFile file(::CreateFileA(log.c_str(), FILE_APPEND_DATA,
                                             FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                             OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file)
        return 1;
    const std::string line = std::string(::GetCommandLineA()) + "\n";
    DWORD written = 0;
    ::WriteFile(file.Get(), line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
    return 0;
}
