// sheetserver.dll's entry points: the class object, registration in process, and a hook
// through which in-process tests shorten the download deadlines. The DLL serves the tests and
// the benchmark that run the server inside their own process; users get sheetserver.exe.
#include "sheetserver/class_factory_win.h"
#include "sheetserver/dispatch_win.h"
#include "sheetserver/download_win.h"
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
    return RegisterServer(ServerKind::InProcess);
}

extern "C" HRESULT WINAPI DllUnregisterServer() {
    return UnregisterServer();
}

// For tests only: shorter download deadlines, so that a silent or dripping server is shown
// quickly.
extern "C" void WINAPI SheetServerSetTimeoutsForTest(DWORD connectMs, DWORD silenceMs,
                                                     DWORD totalMs) {
    CurrentDownloadLimits().connectMs = connectMs;
    CurrentDownloadLimits().silenceMs = silenceMs;
    CurrentDownloadLimits().totalMs = totalMs;
}
