#pragma once

#include "app/form_win.h"

#include <string_view>

namespace velmora {

// What the composition root is given.
struct ProgramOptions {
    std::string_view listUrl;  // the catalogue workbook's URL
    FormLoader loadMainWindow; // empty: the environment's own; a test may make it fail
};

// The whole life of the program: start-up, the event loop and the exit sequence. Yields the
// exit code: 0 after a normal end, -1 after the fatal error report.
int RunProgram(HINSTANCE instance, const ProgramOptions& options);

} // namespace velmora
