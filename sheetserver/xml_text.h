// XML character data: the predefined entities and character references decoded.
#pragma once

#include <string>
#include <string_view>

namespace sheetserver {

// Decodes XML character data with references into UTF-8. False on a malformed reference.
bool DecodeXmlText(std::string_view raw, std::string& out);

} // namespace sheetserver
