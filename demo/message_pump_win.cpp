/*
 * Drains the thread's waiting messages without blocking, letting PreTranslateFormMessage claim
 * each one first, and reposts WM_QUIT so the caller's own loop still ends.
 */
#include "demo/message_pump_win.h"

#include "app/event_loop_win.h"

#include <windows.h>

namespace velmora {

void HandlePendingMessages() {
    MSG msg{};
    while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            ::PostQuitMessage(static_cast<int>(msg.wParam));
            return;
        }
        if (PreTranslateFormMessage(msg))
            continue;
        ::TranslateMessage(&msg);
        ::DispatchMessageA(&msg);
    }
}

} // namespace velmora
