// The Windows handles of the program and the stand-in server, each with the routine that
// closes it.
#pragma once

#include "kit/unique_any.h"

#include <windows.h>

namespace kit {

// Closes a handle and keeps the caller's last error, as WIL's close does: the error of the call
// that failed survives the cleanup on the way out.
template <auto CloseRoutine, typename Handle> void CloseKeepingLastError(Handle handle) {
    const DWORD error = ::GetLastError();
    CloseRoutine(handle);
    ::SetLastError(error);
}

// A handle that null means none of.
template <typename Handle, auto CloseRoutine>
using ClosedByKeepingError = ClosedBy<Handle, CloseKeepingLastError<CloseRoutine, Handle>>;

// Files and finds use INVALID_HANDLE_VALUE for none.
template <auto CloseRoutine> struct ClosedByInvalidIsNone {
    using Handle = HANDLE;
    static Handle None() { return INVALID_HANDLE_VALUE; }
    static void Close(Handle handle) { CloseKeepingLastError<CloseRoutine>(handle); }
};

using UniqueHandle = UniqueAny<ClosedByKeepingError<HANDLE, ::CloseHandle>>; // threads, processes
using UniqueFile = UniqueAny<ClosedByInvalidIsNone<::CloseHandle>>;
using UniqueFind = UniqueAny<ClosedByInvalidIsNone<::FindClose>>;
using UniqueHkey = UniqueAny<ClosedByKeepingError<HKEY, ::RegCloseKey>>;
using UniqueIcon = UniqueAny<ClosedByKeepingError<HICON, ::DestroyIcon>>;
using UniqueMenu = UniqueAny<ClosedByKeepingError<HMENU, ::DestroyMenu>>;
using UniqueGlobal = UniqueAny<ClosedByKeepingError<HGLOBAL, ::GlobalFree>>;
using UniqueLocal = UniqueAny<ClosedByKeepingError<HLOCAL, ::LocalFree>>;
using UniqueModule = UniqueAny<ClosedByKeepingError<HMODULE, ::FreeLibrary>>;

// The clipboard, open for the life of the object.
class ClipboardScope {
public:
    ClipboardScope() : open_(::OpenClipboard(nullptr) != FALSE) {}
    ~ClipboardScope() {
        if (open_)
            ::CloseClipboard();
    }
    ClipboardScope(const ClipboardScope&) = delete;
    ClipboardScope& operator=(const ClipboardScope&) = delete;
    bool Open() const { return open_; }

private:
    bool open_;
};

} // namespace kit
