#include "app/form_proc_win.h"

#include "app/destroy_request_win.h"
#include "app/focus_keeping_win.h"
#include "app/form_win.h"
#include "app/label_paint_win.h"
#include "app/menus_win.h"

#include <commctrl.h>

#include <algorithm>
#include <climits>
#include <memory>

namespace velmora {
namespace {

// The Form comes with the creation parameters, and is the window's from its first message on
// that can carry it.
void Attach(HWND hwnd, LPARAM lParam) {
    auto* form = static_cast<Form*>(reinterpret_cast<const CREATESTRUCTA*>(lParam)->lpCreateParams);
    form->hwnd = hwnd;
    ::SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(form));
    form->environment->FormCreated();
}

// Clicks of buttons, and menu items chosen.
LRESULT OnCommand(Form& form, WPARAM wParam, LPARAM lParam) {
    if (lParam == 0 && HIWORD(wParam) == 0) {
        if (const auto choice = MenuChoiceOf(LOWORD(wParam)))
            RaiseEvent(form, static_cast<int>(choice->component),
                       {EventId::ItemChosen, choice->item});
        return 0;
    }
    if (HIWORD(wParam) == BN_CLICKED)
        RaiseEvent(form, form.ComponentOf(reinterpret_cast<HWND>(lParam)), {EventId::Click});
    return 0;
}

// The list's right click; its other notifications keep the list's own answers.
LRESULT OnNotify(Form& form, const NMHDR& header) {
    if (header.code == NM_RCLICK)
        RaiseEvent(form, form.ComponentOf(header.hwndFrom), {EventId::RightClick});
    return 0;
}

LRESULT OnDrawItem(const Form& form, const DRAWITEMSTRUCT& item) {
    const int index = form.ComponentOf(item.hwndItem);
    if (item.CtlType == ODT_STATIC && index >= 0)
        PaintLabel(form.record->components[static_cast<std::size_t>(index)], item);
    return TRUE;
}

// Edit boxes: black on white.
LRESULT OnEditColours(HDC dc) {
    ::SetTextColor(dc, RGB(0, 0, 0));
    ::SetBkColor(dc, RGB(255, 255, 255));
    return reinterpret_cast<LRESULT>(::GetStockObject(WHITE_BRUSH));
}

LRESULT OnSysCommand(Form& form, WPARAM wParam, LPARAM lParam) {
    // Minimising moves the focus off the controls before any deactivation is seen.
    if ((wParam & 0xFFF0) == SC_MINIMIZE)
        KeepFocus(form);
    return ::DefWindowProcA(form.hwnd, WM_SYSCOMMAND, wParam, lParam);
}

LRESULT OnSetFocus(Form& form) {
    RestoreFocus(form);
    return 0;
}

// The outer size is kept exactly, even where it exceeds the screen. Before the Form is attached
// (this message comes even before WM_NCCREATE) the window is being created at its record's
// size, which is not to be limited either.
LRESULT OnGetMinMaxInfo(const Form* form, HWND hwnd, WPARAM wParam, LPARAM lParam) {
    ::DefWindowProcA(hwnd, WM_GETMINMAXINFO, wParam, lParam);
    auto& info = *reinterpret_cast<MINMAXINFO*>(lParam);
    const LONG width = form ? form->record->width : SHRT_MAX;
    const LONG height = form ? form->record->height : SHRT_MAX;
    info.ptMaxTrackSize.x = std::max(info.ptMaxTrackSize.x, width);
    info.ptMaxTrackSize.y = std::max(info.ptMaxTrackSize.y, height);
    return 0;
}

LRESULT OnSetFont(Form& form, WPARAM wParam) {
    form.font = reinterpret_cast<HFONT>(wParam);
    return 0;
}

LRESULT OnNcDestroy(Form* form, WPARAM wParam, LPARAM lParam) {
    const HWND hwnd = form->hwnd;
    // The window's Form goes with it; during a creation that failed, Load still holds it.
    const std::unique_ptr<Form> owned(form->ownedByWindow ? form : nullptr);
    if (form->watcher)
        *form->watcher = nullptr;
    ::SetWindowLongPtrA(hwnd, GWLP_USERDATA, 0);
    form->environment->FormDestroyed();
    return ::DefWindowProcA(hwnd, WM_NCDESTROY, wParam, lParam);
}

} // namespace

LRESULT CALLBACK FormProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) noexcept {
    if (message == WM_NCCREATE)
        Attach(hwnd, lParam);
    Form* form = FormOfWindow(hwnd);
    if (message == WM_GETMINMAXINFO)
        return OnGetMinMaxInfo(form, hwnd, wParam, lParam);
    if (!form)
        return ::DefWindowProcA(hwnd, message, wParam, lParam);
    switch (message) {
    case WM_COMMAND: return OnCommand(*form, wParam, lParam);
    case WM_NOTIFY: return OnNotify(*form, *reinterpret_cast<const NMHDR*>(lParam));
    case WM_DRAWITEM: return OnDrawItem(*form, *reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
    case WM_CTLCOLOREDIT: return OnEditColours(reinterpret_cast<HDC>(wParam));
    case WM_SYSCOMMAND: return OnSysCommand(*form, wParam, lParam);
    case WM_ACTIVATE: return OnActivate(*form, wParam, lParam);
    case WM_SETFOCUS: return OnSetFocus(*form);
    case kDestroyRequest: return OnDestroyRequest(*form);
    case WM_SETFONT: return OnSetFont(*form, wParam);
    case WM_GETFONT: return reinterpret_cast<LRESULT>(form->font);
    case WM_NCDESTROY: return OnNcDestroy(form, wParam, lParam);
    default: return ::DefWindowProcA(hwnd, message, wParam, lParam);
    }
}

} // namespace velmora
