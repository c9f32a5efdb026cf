// The Windows handles of the program and the stand-in server, each with the routine that
// closes it.
#pragma once

#include "kit/unique_any.h"

#include <windows.h>

namespace kit {

// Files and finds use INVALID_HANDLE_VALUE for none.
template <auto CloseRoutine> struct ClosedByInvalidIsNone {
    using Handle = HANDLE;
    static Handle None() { return INVALID_HANDLE_VALUE; }
    static void Close(Handle handle) { CloseRoutine(handle); }
};

using UniqueHandle = UniqueAny<ClosedBy<HANDLE, ::CloseHandle>>; // threads, processes, events
using UniqueFile = UniqueAny<ClosedByInvalidIsNone<::CloseHandle>>;
using UniqueFind = UniqueAny<ClosedByInvalidIsNone<::FindClose>>;
using UniqueHkey = UniqueAny<ClosedBy<HKEY, ::RegCloseKey>>;
using UniqueIcon = UniqueAny<ClosedBy<HICON, ::DestroyIcon>>;
using UniqueMenu = UniqueAny<ClosedBy<HMENU, ::DestroyMenu>>;
using UniqueGlobal = UniqueAny<ClosedBy<HGLOBAL, ::GlobalFree>>;
using UniqueLocal = UniqueAny<ClosedBy<HLOCAL, ::LocalFree>>;
using UniqueModule = UniqueAny<ClosedBy<HMODULE, ::FreeLibrary>>;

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
