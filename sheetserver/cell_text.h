// Stored strings as a spreadsheet shows them: the _xHHHH_ escapes replaced.
#pragma once

#include <string>
#include <string_view>

namespace sheetserver {

// Replaces the _xHHHH_ escapes of a stored string (UTF-16 code units) in place.
void UnescapeStoredText(std::string& text);

} // namespace sheetserver
