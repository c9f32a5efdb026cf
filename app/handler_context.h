// What a handler is given: every port it may work through, each a reference that is never
// null, and the arguments of a pointer event.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

namespace velmora {

class AutomationPort;
class DesktopPort;
class FilesPort;
class ListPort;
class ProgressPort;
class TextBoxPort;

struct HandlerContext {
    ListPort& gameList;
    TextBoxPort& searchBox;
    DesktopPort& desktop;
    AutomationPort& automation;
    FilesPort& files;
    ProgressPort& progress;
    // A uniform draw from 100000 to 999999, for the name of a fetch's temporary file.
    std::function<std::int32_t()> drawNumber;
    std::string_view listUrl; // the catalogue workbook's URL
};

// Arguments of a pointer event: client position and key state (Ctrl 1, Shift 2, Alt 4).
struct PointerArgs {
    int x = 0;
    int y = 0;
    int keys = 0;
};

} // namespace velmora
