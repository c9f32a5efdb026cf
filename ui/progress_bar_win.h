// ProgressBar: a progress-bar control that draws its filled fraction itself, at once and
// exactly. The standard drawing animates towards a new position under visual styles, and
// would repaint for every change of position; this one repaints only when the filled width in
// pixels changes, and before the message that changed it returns.
#pragma once

#include "app/form_win.h"

#include <windows.h>

#include <cstdint>

namespace velmora {

// ProgressBar as a kind of control: a progress bar with a thin sunken edge, which draws itself.
ControlKind ProgressBarKind();

// A bar's range, position and drawing, held by its window and freed when the window goes.
struct ProgressBarState;

// The state of a bar of this kind; null for any other window.
ProgressBarState* ProgressBarStateOf(HWND bar);

// PBM_SETRANGE32 and PBM_SETPOS without the cost of a message or of finding the state, for a
// load's every line.
void SetProgressBarRange(ProgressBarState& bar, std::int32_t minimum, std::int32_t maximum);
void SetProgressBarPosition(ProgressBarState& bar, std::int32_t position);

// Puts what has been drawn into windows on the screen now, where windows are composed from
// surfaces (as under Wine) and no message is handled meanwhile.
void PresentDrawing();

} // namespace velmora
