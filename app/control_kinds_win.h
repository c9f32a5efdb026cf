// The kinds of control that the form layer makes by itself, and the making of one control of a
// window from its record.
#pragma once

#include "app/form_win.h"

namespace velmora {

// Labels (drawn by their window), push buttons and edit boxes; the program's own kinds, the
// list and the progress bar, are left empty for it to set.
std::array<ControlKind, kComponentKindCount> StandardControlKinds();

// The control of component `index` of the form's record, made by its kind, with the window's
// font; null for a menu or a kind that cannot be made.
HWND CreateControl(const Form& form, std::size_t index);

// The font of every window and control: the stock GUI font, never freed.
HFONT GuiFont();

} // namespace velmora
