#include "app/startup.h"

#include "kit/code_page_936.h"

namespace velmora {

std::string FolderOfProgram(std::string_view modulePath) {
    // The second byte of a two-byte character may be 0x5C, so the path is walked by
    // characters: only a backslash that stands alone separates folders.
    std::size_t cut = std::string_view::npos;
    for (std::size_t i = 0; i < modulePath.size();) {
        const auto byte = static_cast<unsigned char>(modulePath[i]);
        if (byte == '\\')
            cut = i;
        i += kit::CharacterLength(byte);
    }
    return cut == std::string_view::npos ? std::string() : std::string(modulePath.substr(0, cut));
}

} // namespace velmora
