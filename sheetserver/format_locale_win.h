// The number-format locale of the user, as the system gives it.
#pragma once

#include "sheetserver/format_locale.h"

namespace sheetserver {

// Read once, on first use.
const FormatLocale& UserFormatLocale();

} // namespace sheetserver
