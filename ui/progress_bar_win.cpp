#include "ui/progress_bar_win.h"

#include "kit/gdi_scopes_win.h"
#include "ui/progress_rules.h"

#include <commctrl.h>

#include <algorithm>
#include <memory>

namespace velmora {

// The bar's range and position; the control's own state is not used. Held in the window's
// user data: looking it up is cheap, where window properties (and so SetWindowSubclass) cost a
// server round trip per message under Wine.
struct ProgressBarState {
    HWND bar = nullptr;
    WNDPROC original = nullptr;
    std::int32_t minimum = 0;
    std::int32_t maximum = 100;
    std::int32_t position = 0;
    int clientWidth = 0;
    int drawnWidth = 0;
};

namespace {

// Draws the columns whose state has changed and puts them on the screen, before returning: a
// running load holds the thread, so no WM_PAINT would come by itself. Where windows are
// composed from surfaces (as under Wine), drawing reaches the screen when the thread next
// looks at its input, or 50 ms after the drawing began; a paint does not send it. Asking for a
// key's state is the cheapest such look: it takes no message from the queue and needs no
// server call. On Windows the drawing is composed without it, and the look costs nothing.
void Refresh(ProgressBarState& state) {
    HWND bar = state.bar;
    const int width = FilledWidth(state.clientWidth, state.minimum, state.maximum, state.position);
    if (width == state.drawnWidth)
        return;
    RECT changed{};
    ::GetClientRect(bar, &changed);
    changed.left = std::min(width, state.drawnWidth);
    changed.right = std::max(width, state.drawnWidth);
    {
        const kit::WindowDc dc(bar);
        ::FillRect(dc.Get(), &changed,
                   ::GetSysColorBrush(width > state.drawnWidth ? COLOR_HIGHLIGHT : COLOR_BTNFACE));
    }
    state.drawnWidth = width;
    PresentDrawing();
}

void Paint(HWND bar, ProgressBarState& state) {
    const kit::PaintScope paint(bar);
    HDC dc = paint.Get();
    RECT client{};
    ::GetClientRect(bar, &client);
    const int width =
        FilledWidth(client.right - client.left, state.minimum, state.maximum, state.position);
    RECT filled = client, rest = client;
    filled.right = client.left + width;
    rest.left = filled.right;
    ::FillRect(dc, &filled, ::GetSysColorBrush(COLOR_HIGHLIGHT));
    ::FillRect(dc, &rest, ::GetSysColorBrush(COLOR_BTNFACE));
    state.drawnWidth = width;
}

ProgressBarState* StateOf(HWND bar) {
    return reinterpret_cast<ProgressBarState*>(::GetWindowLongPtrA(bar, GWLP_USERDATA));
}

LRESULT CALLBACK BarProc(HWND bar, UINT message, WPARAM wParam, LPARAM lParam) noexcept {
    ProgressBarState* held = StateOf(bar);
    if (!held)
        return ::DefWindowProcA(bar, message, wParam, lParam);
    auto& state = *held;
    switch (message) {
    case PBM_SETRANGE32: {
        const LRESULT old = MAKELONG(state.minimum, state.maximum);
        SetProgressBarRange(state, static_cast<std::int32_t>(wParam),
                            static_cast<std::int32_t>(lParam));
        return old;
    }
    case PBM_GETRANGE: {
        if (lParam) {
            auto& range = *reinterpret_cast<PBRANGE*>(lParam);
            range.iLow = state.minimum;
            range.iHigh = state.maximum;
        }
        return wParam ? state.minimum : state.maximum;
    }
    case PBM_SETPOS: {
        const LRESULT old = state.position;
        SetProgressBarPosition(state, static_cast<std::int32_t>(wParam));
        return old;
    }
    case PBM_GETPOS: return state.position;
    case WM_SIZE:
        state.clientWidth = LOWORD(lParam);
        return ::CallWindowProcA(state.original, bar, message, wParam, lParam);
    case WM_ERASEBKGND: return TRUE; // the paint covers the whole client area
    case WM_PAINT: Paint(bar, state); return 0;
    case WM_NCDESTROY: {
        const std::unique_ptr<ProgressBarState> owned(&state); // goes with the window
        const WNDPROC original = state.original;
        ::SetWindowLongPtrA(bar, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(original));
        ::SetWindowLongPtrA(bar, GWLP_USERDATA, 0);
        return ::CallWindowProcA(original, bar, message, wParam, lParam);
    }
    default: return ::CallWindowProcA(state.original, bar, message, wParam, lParam);
    }
}

} // namespace

void PresentDrawing() {
    ::GetAsyncKeyState(VK_ESCAPE);
}

ControlKind ProgressBarKind() {
    return {PROGRESS_CLASSA, WS_EX_STATICEDGE, 0, [](HWND bar, const ComponentRecord&) {
                auto* state = new ProgressBarState; // the window's, freed at WM_NCDESTROY
                state->bar = bar;
                ::SetWindowLongPtrA(bar, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(state));
                state->original = reinterpret_cast<WNDPROC>(
                    ::SetWindowLongPtrA(bar, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(BarProc)));
                RECT client{};
                ::GetClientRect(bar, &client);
                state->clientWidth = client.right;
            }};
}

ProgressBarState* ProgressBarStateOf(HWND bar) {
    // Only a bar of ours has BarProc as its window procedure: other windows may keep
    // something else in their user data.
    if (!bar || ::GetWindowLongPtrA(bar, GWLP_WNDPROC) != reinterpret_cast<LONG_PTR>(BarProc))
        return nullptr;
    return StateOf(bar);
}

void SetProgressBarRange(ProgressBarState& state, std::int32_t minimum, std::int32_t maximum) {
    state.minimum = minimum;
    state.maximum = maximum;
    state.position = ShownPosition(state.minimum, state.maximum, state.position);
    Refresh(state);
}

void SetProgressBarPosition(ProgressBarState& state, std::int32_t position) {
    state.position = ShownPosition(state.minimum, state.maximum, position);
    Refresh(state);
}

} // namespace velmora
