// The program's own kinds of control, for the form layer to make from the records: GameList
// (a report list) and the progress window's bar.
#pragma once

#include "app/form_win.h"

namespace velmora {

void AddProgramControlKinds(FormEnvironment& environment);

} // namespace velmora
