/*
 * Pumps the program's messages and first offers each one to the Form of its root window: Esc
 * closes the window, Tab moves the focus through the record's tab order, and a left double-click
 * raises the component's event before the control sees it. A message that the rules handle is
 * neither translated nor dispatched. The loop ends with the quit code, or with 0 when GetMessage
 * fails.
 */
#include "app/event_loop_win.h"

#include "app/form_win.h"
#include "app/window_rules.h"

namespace velmora {
namespace {

bool KeyDown(int key) {
    // The high bit of GetKeyState's result is set while the key is down.
    return (::GetKeyState(key) & 0x8000) != 0;
}

int PointerKeys() {
    // The bits match PointerArgs (Ctrl 1, Shift 2, Alt 4), so Ctrl+Alt gives 5.
    return (KeyDown(VK_CONTROL) ? 1 : 0) | (KeyDown(VK_SHIFT) ? 2 : 0) | (KeyDown(VK_MENU) ? 4 : 0);
}

bool ApplyKeyboardRules(Form& form, const MSG& msg) {
    if (msg.message != WM_KEYDOWN)
        return false;
    if (msg.wParam == VK_ESCAPE && form.record->escCloses && !KeyDown(VK_CONTROL) &&
        !KeyDown(VK_SHIFT) && !KeyDown(VK_MENU)) {
        ::SendMessageA(form.hwnd, WM_CLOSE, 0, 0);
        return true;
    }
    if (msg.wParam == VK_TAB && !KeyDown(VK_CONTROL) && !KeyDown(VK_MENU)) {
        const std::vector<std::size_t> order = TabOrder(*form.record);
        if (order.empty())
            return false;
        // The focused window may be a control or a window inside one.
        std::size_t current = form.controls.size();
        for (HWND focus = ::GetFocus(); focus && focus != form.hwnd; focus = ::GetParent(focus)) {
            const int index = form.ComponentOf(focus);
            if (index >= 0) {
                current = static_cast<std::size_t>(index);
                break;
            }
        }
        // current stays at controls.size(), past every component, when the walk up from the focus
        // meets no component before the window itself.
        const std::size_t next = NextInTabOrder(order, current, KeyDown(VK_SHIFT));
        if (form.controls[next])
            ::SetFocus(form.controls[next]);
        return true;
    }
    return false;
}

void RaiseDoubleClick(const Form& form, const MSG& msg) {
    const int index = form.ComponentOf(msg.hwnd); // the target itself, not a window inside it
    if (index < 0)
        return;
    const PointerArgs args{LOWORD(msg.lParam), HIWORD(msg.lParam), PointerKeys()};
    RaiseEvent(form, index, {EventId::LeftDoubleClick}, args);
}

} // namespace

bool PreTranslateFormMessage(const MSG& msg) {
    if (!msg.hwnd)
        return false;
    Form* form = FormOfWindow(::GetAncestor(msg.hwnd, GA_ROOT));
    if (!form)
        return false;
    if (msg.message == WM_LBUTTONDBLCLK) {
        RaiseDoubleClick(*form, msg);
        return false; // the list then handles the double-click as usual
    }
    return ApplyKeyboardRules(*form, msg);
}

int RunEventLoop(FormEnvironment& environment) {
    // With no window loaded, no window's end can post the quit message, so the loop is not
    // entered.
    if (environment.LiveForms() == 0)
        return 0;
    environment.MarkEventLoopEntered();
    MSG msg{};
    for (;;) {
        const BOOL got = ::GetMessageA(&msg, nullptr, 0, 0);
        if (got == 0)
            return static_cast<int>(msg.wParam);
        if (got == -1)
            return 0;
        if (PreTranslateFormMessage(msg))
            continue;
        ::TranslateMessage(&msg);
        ::DispatchMessageA(&msg);
    }
}

} // namespace velmora
