#pragma once

#include "app/form_win.h"

#include <string_view>

namespace velmora {

// The whole life of the program, with the catalogue workbook's URL: start-up, the event loop
// and the exit sequence. Yields the exit code: 0 after a normal end, -1 after the fatal error
// report.
int RunProgram(HINSTANCE instance, std::string_view listUrl);

} // namespace velmora
