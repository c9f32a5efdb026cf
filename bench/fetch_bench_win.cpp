// A whole fetch in the real program, from the click on FetchButton until the rows are in the
// list, with the catalogue served on 127.0.0.1:8650, and the activation of the stand-in server
// alone. Both are measured with the server out of process (sheetserver.exe, as users have it)
// and in process (sheetserver.dll) in the same run; the registration is switched between the
// two and left on the EXE. A second baseline is the same click while the web server answers
// 404: what a fetch costs before there is anything to convert or load.
//   fetch_bench VELMORA.EXE WORKBOOK.xlsx [RUNS]
#include "bench/timer.h"
#include "tests/windows/testserver/http_server_win.h"

#include <windows.h>
#include <commctrl.h>
#include <objbase.h>
#include <psapi.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

using namespace velmora::test;

namespace {

HWND WaitForMainWindow(DWORD pid) {
    for (int i = 0; i < 500; ++i) {
        for (HWND hwnd = nullptr;
             (hwnd = ::FindWindowExA(nullptr, hwnd, "VelmoraForm", "Velmora"));) {
            DWORD owner = 0;
            ::GetWindowThreadProcessId(hwnd, &owner);
            if (owner == pid && ::IsWindowVisible(hwnd))
                return hwnd;
        }
        ::Sleep(20);
    }
    return nullptr;
}

std::string Beside(const std::string& program, const char* fileName) {
    return program.substr(0, program.find_last_of("\\/") + 1) + fileName;
}

// Runs a command line and waits for it; true when it exits with 0.
bool Run(std::string command) {
    STARTUPINFOA startup{sizeof startup};
    PROCESS_INFORMATION process{};
    if (!::CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                          &startup, &process))
        return false;
    DWORD code = 1;
    ::WaitForSingleObject(process.hProcess, 30000);
    ::GetExitCodeProcess(process.hProcess, &code);
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
    return code == 0;
}

// "Excel.Application" served by sheetserver.exe (out of process) or sheetserver.dll.
bool RegisterServer(const std::string& velmora, bool outOfProcess) {
    if (outOfProcess)
        return Run("\"" + Beside(velmora, "sheetserver.exe") + "\" /RegServer");
    const HMODULE dll = ::LoadLibraryA(Beside(velmora, "sheetserver.dll").c_str());
    using Entry = HRESULT(WINAPI*)();
    const auto registerServer = dll ? reinterpret_cast<Entry>(reinterpret_cast<void*>(
                                          ::GetProcAddress(dll, "DllRegisterServer")))
                                    : nullptr;
    const bool done = registerServer && SUCCEEDED(registerServer());
    if (dll)
        ::FreeLibrary(dll);
    return done;
}

// One activation as a fetch makes it: the class from the identifier, the object, its running
// state; then its release, which ends an out-of-process server.
double ActivationSeconds() {
    CLSID clsid{};
    ::CLSIDFromProgID(L"Excel.Application", &clsid);
    const double start = NowSeconds();
    IUnknown* application = nullptr;
    if (SUCCEEDED(::CoCreateInstance(clsid, nullptr, CLSCTX_ALL, IID_IUnknown,
                                     reinterpret_cast<void**>(&application))))
        ::OleRun(application);
    const double took = NowSeconds() - start;
    if (application)
        application->Release();
    return took;
}

// A start of sheetserver.exe that ends at once (no arguments): what starting the server's
// process costs, against which the activation is seen.
double ProcessStartSeconds(const std::string& velmora) {
    const double start = NowSeconds();
    Run("\"" + Beside(velmora, "sheetserver.exe") + "\"");
    return NowSeconds() - start;
}

struct Figures {
    double firstActivation = 0, activation = 0, fetch = 0, notFound = 0;
    int rows = 0;
    double peakMb = 0;
};

} // namespace

// Activations, then clicks in a started program, with the server registered one way.
bool Measure(const std::string& velmora, const std::string& workbook, int runs, HttpServer& server,
             Figures& figures) {
    figures.firstActivation = ActivationSeconds();
    std::vector<double> activations;
    for (int run = 0; run < runs; ++run)
        activations.push_back(ActivationSeconds());
    figures.activation = Median(activations);

    std::string command = "\"" + velmora + "\"";
    STARTUPINFOA startup{sizeof startup};
    PROCESS_INFORMATION process{};
    if (!::CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                          &startup, &process))
        return false;
    HWND main = WaitForMainWindow(process.dwProcessId);
    HWND fetch = main ? ::FindWindowExA(main, nullptr, "Button", "云端获取列表") : nullptr;
    HWND list = main ? ::FindWindowExA(main, nullptr, "SysListView32", nullptr) : nullptr;
    if (!fetch || !list) {
        ::TerminateProcess(process.hProcess, 1);
        return false;
    }
    // BM_CLICK returns once the click handler has: the rows are in the list by then.
    auto timeClicks = [&](int expectedRows) { // -1: any count
        std::vector<double> times;
        for (int run = 0; run < runs; ++run) {
            const double start = NowSeconds();
            ::SendMessageA(fetch, BM_CLICK, 0, 0);
            times.push_back(NowSeconds() - start);
            if (expectedRows >= 0 && ::SendMessageA(list, LVM_GETITEMCOUNT, 0, 0) != expectedRows)
                std::fprintf(stderr, "unexpected row count\n");
            ::Sleep(50); // the progress window goes
        }
        return Median(times);
    };
    server.Serve("/650.xlsx", {200, workbook});
    ::SendMessageA(fetch, BM_CLICK, 0, 0); // warm-up
    figures.rows = static_cast<int>(::SendMessageA(list, LVM_GETITEMCOUNT, 0, 0));
    figures.fetch = timeClicks(figures.rows);
    server.Serve("/650.xlsx", {404, "gone"});
    figures.notFound = timeClicks(0);
    PROCESS_MEMORY_COUNTERS memory{sizeof memory};
    ::GetProcessMemoryInfo(process.hProcess, &memory, sizeof memory);
    figures.peakMb = memory.PeakWorkingSetSize / 1048576.0;
    ::PostMessageA(main, WM_CLOSE, 0, 0);
    ::WaitForSingleObject(process.hProcess, 10000);
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
    return true;
}

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: fetch_bench VELMORA.EXE WORKBOOK.xlsx [RUNS]\n");
        return 2;
    }
    std::ifstream file(argv[2], std::ios::binary);
    std::ostringstream workbook;
    workbook << file.rdbuf();
    const int runs = argc > 3 ? std::atoi(argv[3]) : 7;
    HttpServer server(8650);
    if (!server.Listening()) {
        std::fprintf(stderr, "127.0.0.1:8650 is taken\n");
        return 1;
    }
    ::CoInitialize(nullptr);
    std::vector<double> starts;
    for (int run = 0; run < runs; ++run)
        starts.push_back(ProcessStartSeconds(argv[1]));
    Figures out, in;
    const bool measured =
        RegisterServer(argv[1], true) && Measure(argv[1], workbook.str(), runs, server, out) &&
        RegisterServer(argv[1], false) && Measure(argv[1], workbook.str(), runs, server, in);
    RegisterServer(argv[1], true);
    ::CoUninitialize();
    if (!measured) {
        std::fprintf(stderr, "the server could not be registered, or the program did not start\n");
        return 1;
    }
    std::printf("activation of the server: out of process %.0f ms (the first %.0f ms), in process "
                "%.2f ms, ratio %.0f\n",
                out.activation * 1000, out.firstActivation * 1000, in.activation * 1000,
                out.activation / in.activation);
    std::printf("the server's process alone, started and ended: %.0f ms\n", Median(starts) * 1000);
    std::printf("fetch of %d rows, click to rows (median of %d): out of process %.0f ms, in "
                "process %.0f ms, ratio %.2f (target: under 1000 ms out of process)\n",
                out.rows, runs, out.fetch * 1000, in.fetch * 1000, out.fetch / in.fetch);
    std::printf("baseline, the same click while the file is not found (404): out of process %.0f "
                "ms, in process %.0f ms; the conversion and load alone: %.0f ms, %.0f ms\n",
                out.notFound * 1000, in.notFound * 1000, (out.fetch - out.notFound) * 1000,
                (in.fetch - in.notFound) * 1000);
    std::printf("program's peak working set: %.0f MB out of process, %.0f MB in process\n",
                out.peakMb, in.peakMb);
    return 0;
}
