// A window's destruction asked for by a handler, carried out once that handler has returned.
#pragma once

#include "app/form_win.h"

namespace velmora {

inline constexpr UINT kDestroyRequest = WM_APP + 1;

// Marks the window and posts a request to destroy it. The event loop handles the request when
// it next runs, before any input that is waiting; a request for a window that no longer exists,
// or that is no longer marked, is dropped.
void RequestDestroy(Form& form);

// The posted request, as the window receives it.
LRESULT OnDestroyRequest(Form& form);

} // namespace velmora
