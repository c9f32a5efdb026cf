#include "app/focus_keeping_win.h"

#include "app/window_rules.h"

namespace velmora {

void KeepFocus(Form& form) {
    HWND focus = ::GetFocus();
    if (focus && ::IsChild(form.hwnd, focus))
        form.lastFocus = focus;
}

void RestoreFocus(Form& form) {
    if (form.lastFocus && ::IsWindow(form.lastFocus) && ::IsChild(form.hwnd, form.lastFocus)) {
        ::SetFocus(form.lastFocus);
        return;
    }
    const std::vector<std::size_t> order = TabOrder(*form.record);
    if (!order.empty() && form.controls[order.front()])
        ::SetFocus(form.controls[order.front()]);
}

LRESULT OnActivate(Form& form, WPARAM wParam, LPARAM lParam) {
    if (LOWORD(wParam) == WA_INACTIVE) {
        KeepFocus(form);
        return ::DefWindowProcA(form.hwnd, WM_ACTIVATE, wParam, lParam);
    }
    const LRESULT result = ::DefWindowProcA(form.hwnd, WM_ACTIVATE, wParam, lParam);
    // A window restored from its icon may already hold the focus itself, so no WM_SETFOCUS
    // comes to hand it on; it is handed on here instead.
    if (!HIWORD(wParam) && !::IsIconic(form.hwnd) && ::GetFocus() == form.hwnd)
        RestoreFocus(form);
    return result;
}

} // namespace velmora
