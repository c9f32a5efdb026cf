// The program's one message loop, with the keyboard rules applied before a key reaches the
// focused control and the double-click event raised before the control sees the message.
#pragma once

#include "app/form_win.h"

#include <windows.h>

namespace velmora {

// Applies the window-level rules to a message taken from the queue. True when the message
// has been handled and must not be dispatched.
bool PreTranslateFormMessage(const MSG& msg);

// Runs until the quit message, which the end of the environment's last window posts; yields
// its code.
int RunEventLoop(FormEnvironment& environment);

} // namespace velmora
