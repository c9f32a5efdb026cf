// How a label of a window is drawn: its record's text colour and layout on the button face.
#pragma once

#include "app/window_record.h"

#include <windows.h>

namespace velmora {

void PaintLabel(const ComponentRecord& label, const DRAWITEMSTRUCT& item);

} // namespace velmora
