// Device contexts and what is selected into them, given back on every way out.
#pragma once

#include "kit/handles_win.h"

#include <windows.h>

namespace kit {

// A memory DC from CreateCompatibleDC, and a GDI object (bitmap, brush, ...), deleted when the
// object goes. Select an object into a DC with a SelectionScope declared after both.
using UniqueDc = UniqueAny<ClosedByKeepingError<HDC, ::DeleteDC>>;
using UniqueGdiObject = UniqueAny<ClosedByKeepingError<HGDIOBJ, ::DeleteObject>>;

// A window's device context from GetDC, released when the object goes.
class WindowDc {
public:
    explicit WindowDc(HWND hwnd) : hwnd_(hwnd), dc_(::GetDC(hwnd)) {}
    ~WindowDc() {
        if (dc_)
            ::ReleaseDC(hwnd_, dc_);
    }
    WindowDc(const WindowDc&) = delete;
    WindowDc& operator=(const WindowDc&) = delete;
    HDC Get() const { return dc_; }

private:
    HWND hwnd_;
    HDC dc_;
};

// BeginPaint and EndPaint around a window's paint.
class PaintScope {
public:
    explicit PaintScope(HWND hwnd) : hwnd_(hwnd), dc_(::BeginPaint(hwnd, &paint_)) {}
    ~PaintScope() { ::EndPaint(hwnd_, &paint_); }
    PaintScope(const PaintScope&) = delete;
    PaintScope& operator=(const PaintScope&) = delete;
    HDC Get() const { return dc_; }

private:
    HWND hwnd_;
    PAINTSTRUCT paint_{};
    HDC dc_;
};

// The DC's whole drawing state (selected objects, colours, modes) saved, and restored when the
// object goes.
class DcStateScope {
public:
    explicit DcStateScope(HDC dc) : dc_(dc), saved_(::SaveDC(dc)) {}
    ~DcStateScope() {
        if (saved_)
            ::RestoreDC(dc_, saved_);
    }
    DcStateScope(const DcStateScope&) = delete;
    DcStateScope& operator=(const DcStateScope&) = delete;

private:
    HDC dc_;
    int saved_;
};

// One object selected into a DC, the one it replaced selected again when the object goes.
class SelectionScope {
public:
    SelectionScope(HDC dc, HGDIOBJ object) : dc_(dc), previous_(::SelectObject(dc, object)) {}
    ~SelectionScope() {
        if (previous_)
            ::SelectObject(dc_, previous_);
    }
    SelectionScope(const SelectionScope&) = delete;
    SelectionScope& operator=(const SelectionScope&) = delete;

private:
    HDC dc_;
    HGDIOBJ previous_;
};

} // namespace kit
