#include "sheetserver/registration_win.h"

#include "kit/handles_win.h"
#include "sheetserver/dispatch_win.h"
#include "sheetserver/guids_win.h"

#include <olectl.h>
#include <oleauto.h>

#include <wrl/client.h>

#include <string>

namespace sheetserver {
namespace {

const std::wstring kClassKey = std::wstring(L"CLSID\\") + kApplicationClassIdText;

bool SetValue(const std::wstring& keyPath, const wchar_t* name, const std::wstring& value) {
    kit::UniqueHkey key;
    if (::RegCreateKeyExW(HKEY_CLASSES_ROOT, keyPath.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr,
                          key.Put(), nullptr) != ERROR_SUCCESS)
        return false;
    return ::RegSetValueExW(
               key.Get(), name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
               static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t))) == ERROR_SUCCESS;
}

constexpr bool kIs64Bit = sizeof(void*) == 8;
// The type library's platform: this server's width.
constexpr SYSKIND kSysKind = kIs64Bit ? SYS_WIN64 : SYS_WIN32;
// The other registry view of a 64-bit Windows: the 32-bit one for a 64-bit server, the 64-bit
// one for a 32-bit server. 32-bit Windows has one view, and ignores the flag.
constexpr REGSAM kOtherView = kIs64Bit ? KEY_WOW64_32KEY : KEY_WOW64_64KEY;

// A key's default value, of at most 63 characters, or empty.
std::wstring DefaultValue(HKEY root, const std::wstring& keyPath, REGSAM view) {
    kit::UniqueHkey key;
    if (::RegOpenKeyExW(root, keyPath.c_str(), 0, KEY_QUERY_VALUE | view, key.Put()) !=
        ERROR_SUCCESS)
        return {};
    wchar_t value[64] = {};
    DWORD type = 0;
    DWORD size = sizeof value - sizeof(wchar_t);
    if (::RegQueryValueExW(key.Get(), nullptr, nullptr, &type, reinterpret_cast<BYTE*>(value),
                           &size) != ERROR_SUCCESS ||
        type != REG_SZ)
        return {};
    return value;
}

// The classes that "Excel.Application" names now, in this server's view (the machine's and the
// user's classes together) and in the machine's classes of the other view; each empty where it
// names none. Windows 7 and later share program identifiers between the views, but Wine, like
// Windows Vista, keeps a 32-bit program's identifier in the 32-bit view alone.
std::wstring RegisteredClass() {
    return DefaultValue(HKEY_CLASSES_ROOT, std::wstring(kProgId) + L"\\CLSID", 0);
}
std::wstring RegisteredClassInOtherView() {
    return DefaultValue(HKEY_LOCAL_MACHINE,
                        std::wstring(L"Software\\Classes\\") + kProgId + L"\\CLSID", kOtherView);
}

// Whether the other view has this server's class too: a build of the other width is
// registered. Class keys are kept apart by view.
bool OurClassInOtherView() {
    kit::UniqueHkey key;
    return ::RegOpenKeyExW(HKEY_LOCAL_MACHINE, (L"Software\\Classes\\" + kClassKey).c_str(), 0,
                           KEY_QUERY_VALUE | kOtherView, key.Put()) == ERROR_SUCCESS;
}

bool IsOurs(const std::wstring& classId) {
    return ::_wcsicmp(classId.c_str(), kApplicationClassIdText) == 0;
}

// The embedded type library, registered so that the dispatch interfaces marshal.
bool RegisterLibrary(const std::wstring& path) {
    Microsoft::WRL::ComPtr<ITypeLib> library;
    if (FAILED(::LoadTypeLibEx(path.c_str(), REGKIND_NONE, &library)))
        return false;
    std::wstring writablePath = path; // RegisterTypeLib takes a non-const path
    return SUCCEEDED(::RegisterTypeLib(library.Get(), writablePath.data(), nullptr));
}

} // namespace

std::wstring ModulePath() {
    wchar_t path[MAX_PATH] = {};
    ::GetModuleFileNameW(ThisModule(), path, MAX_PATH);
    return path;
}

HRESULT RegisterServer(const ServerEntry& entry) {
    for (const std::wstring& current : {RegisteredClass(), RegisteredClassInOtherView()})
        if (!current.empty() && !IsOurs(current))
            return SELFREG_E_CLASS;
    const std::wstring path = ModulePath();
    if (!RegisterLibrary(path))
        return SELFREG_E_TYPELIB;
    ::RegDeleteTreeW(HKEY_CLASSES_ROOT, (kClassKey + L"\\" + entry.otherKey).c_str());
    const std::wstring serverKey = kClassKey + L"\\" + entry.key;
    const bool ok =
        SetValue(kProgId, nullptr, L"Velmora sheet server") &&
        SetValue(std::wstring(kProgId) + L"\\CLSID", nullptr, kApplicationClassIdText) &&
        SetValue(kClassKey, nullptr, L"Velmora sheet server") &&
        SetValue(kClassKey + L"\\ProgID", nullptr, kProgId) &&
        SetValue(serverKey, nullptr, entry.command) &&
        (!entry.threadingModel || SetValue(serverKey, L"ThreadingModel", entry.threadingModel));
    return ok ? S_OK : SELFREG_E_CLASS;
}

HRESULT UnregisterServer() {
    ::RegDeleteTreeW(HKEY_CLASSES_ROOT, kClassKey.c_str());
    // Where both views share the identifier, a build of the other width that is still
    // registered keeps it. On 32-bit Windows the class just deleted was the only one.
    if (IsOurs(RegisteredClass()) && !OurClassInOtherView())
        ::RegDeleteTreeW(HKEY_CLASSES_ROOT, kProgId);
    ::UnRegisterTypeLib(kLibraryId, 1, 0, LOCALE_NEUTRAL, kSysKind);
    return S_OK;
}

} // namespace sheetserver
