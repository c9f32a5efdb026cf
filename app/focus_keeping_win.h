// The focus of a window's controls across deactivation, minimising and restoring: the control
// that had it gets it back; the first of the tab order when none had it.
#pragma once

#include "app/form_win.h"

namespace velmora {

// Remembers the control that has the focus now, for the next activation.
void KeepFocus(Form& form);
// Gives the remembered control the focus, or the first of the tab order.
void RestoreFocus(Form& form);
// WM_ACTIVATE by these rules.
LRESULT OnActivate(Form& form, WPARAM wParam, LPARAM lParam);

} // namespace velmora
