// sheetserver.exe: the stand-in spreadsheet application as a local server, the form in which
// users and the program's own tests meet it, like the real application, in a process of its own.
//   sheetserver.exe /RegServer     registers it as "Excel.Application" (LocalServer32)
//   sheetserver.exe /UnregServer   takes the registration away
//   sheetserver.exe -Embedding     what COM starts: serves one client, then ends
// Each process serves one Application (single use): a fetch gets a server of its own, which
// ends with the fetch, so that nothing of one workbook, hostile or not, outlives it (not even
// a download worker still waiting on a server that went silent).
#include "kit/handles_win.h"
#include "kit/scope_exit.h"
#include "sheetserver/class_factory_win.h"
#include "sheetserver/dispatch_win.h"
#include "sheetserver/guids_win.h"
#include "sheetserver/registration_win.h"
#include "sheetserver/test_hooks_win.h"

#include <objbase.h>
#include <shellapi.h>

#include <algorithm>
#include <cstdint>
#include <string>

using namespace sheetserver;

namespace {

// Without a client's object within this time (a client that gave up while the process started),
// the server ends.
constexpr std::uint32_t kNoClientMs = 60000;
// How often the server looks whether its client is gone.
constexpr std::uint32_t kWatchEveryMs = 1000;

DWORD g_serverThread = 0;

void EndServing() {
    ::PostThreadMessageW(g_serverThread, WM_QUIT, 0, 0);
}

int Serve() {
    if (FAILED(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)))
        return 1;
    const kit::ScopeExit uninitialise([] {
        ::CoUninitialize();
        ServerEnded();
    });
    StartTestSwitch(); // the test build only
    const kit::ScopeExit endTestSwitch([] { EndTestSwitch(); });
    g_serverThread = ::GetCurrentThreadId();
    WhenLastObjectGoes(EndServing);
    DWORD cookie = 0;
    if (FAILED(::CoRegisterClassObject(kApplicationClassId, &ApplicationFactory(),
                                       CLSCTX_LOCAL_SERVER, REGCLS_SINGLEUSE, &cookie)))
        return 1;
    const kit::ScopeExit revokeClass([&] { ::CoRevokeClassObject(cookie); });
    // A client that died holds its objects for ever: once it has made no call for the idle
    // limit, the server ends, and COM's uninitialisation disconnects what it still held.
    const std::uint32_t idleLimit = ClientIdleLimitMs();
    const UINT_PTR watch = ::SetTimer(nullptr, 0, std::min(kWatchEveryMs, idleLimit / 2), nullptr);
    const kit::ScopeExit killTimer([&] { ::KillTimer(nullptr, watch); });
    MSG message;
    bool served = false;
    while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
        served = served || LiveObjects() > 0;
        if (message.message == WM_TIMER && message.wParam == watch &&
            Calls().ClientGone(::GetTickCount64(), served ? idleLimit : kNoClientMs)) {
            if (served)
                ClientTakenAsGone();
            break;
        }
        ::TranslateMessage(&message);
        ::DispatchMessageW(&message);
    }
    return 0;
}

bool Is(const wchar_t* argument, const wchar_t* option) {
    return (argument[0] == L'/' || argument[0] == L'-') && ::_wcsicmp(argument + 1, option) == 0;
}

} // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    int count = 0;
    LPWSTR* arguments = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    const kit::UniqueLocal held(arguments);
    if (!arguments || count < 2)
        return 2; // started by hand: there is nothing to show
    const wchar_t* option = arguments[1];
    if (Is(option, L"RegServer"))
        // Quoted: the program's folder may hold spaces ("Program Files").
        return SUCCEEDED(RegisterServer(
                   {L"LocalServer32", L"\"" + ModulePath() + L"\"", nullptr, L"InprocServer32"}))
                   ? 0
                   : 1;
    if (Is(option, L"UnregServer"))
        return SUCCEEDED(UnregisterServer()) ? 0 : 1;
    if (Is(option, L"Embedding") || Is(option, L"Automation"))
        return Serve();
    return 2;
}
