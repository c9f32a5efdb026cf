// sheetserver.dll, the test build of the server in process, for the tests and the benchmarks
// that run it inside their own process (never shipped; users get sheetserver.exe): the class
// object, registration in process, and an export that shortens the download deadlines.
#include "sheetserver/class_factory_win.h"
#include "sheetserver/dispatch_win.h"
#include "tests/sheetserver/test_switch_win.h"
#include "sheetserver/guids_win.h"
#include "sheetserver/registration_win.h"

using namespace sheetserver;

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH)
        ::DisableThreadLibraryCalls(instance);
    return TRUE;
}

extern "C" HRESULT WINAPI DllGetClassObject(REFCLSID clsid, REFIID iid, void** out) {
    if (!out)
        return E_POINTER;
    *out = nullptr;
    if (clsid != kApplicationClassId)
        return CLASS_E_CLASSNOTAVAILABLE;
    return ApplicationFactory().QueryInterface(iid, out);
}

extern "C" HRESULT WINAPI DllCanUnloadNow() {
    return LiveObjects() == 0 ? S_OK : S_FALSE;
}

extern "C" HRESULT WINAPI DllRegisterServer() {
    return RegisterServer({L"InprocServer32", ModulePath(), L"Apartment", L"LocalServer32"});
}

extern "C" HRESULT WINAPI DllUnregisterServer() {
    return UnregisterServer();
}

// Shorter download deadlines, so that a silent or dripping server is shown quickly.
extern "C" void WINAPI SheetServerSetTimeoutsForTest(DWORD connectMs, DWORD silenceMs,
                                                     DWORD totalMs) {
    DownloadLimits limits;
    limits.connectMs = connectMs;
    limits.silenceMs = silenceMs;
    limits.totalMs = totalMs;
    SetDownloadLimitsForTest(limits);
}
