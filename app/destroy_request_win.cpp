/*
 * Destroys a window through a posted message, so the handler that asks for it returns first.
 */
#include "app/destroy_request_win.h"

namespace velmora {

void RequestDestroy(Form& form) {
    form.pendingDestroy = true;
    ::PostMessageA(form.hwnd, kDestroyRequest, 0, 0);
}

LRESULT OnDestroyRequest(Form& form) {
    if (form.pendingDestroy)
        ::DestroyWindow(form.hwnd);
    return 0;
}

} // namespace velmora
