/*
 * Turns the _xHHHH_ escapes of stored text into UTF-8. EscapeAt reads one escape's four hex digits
 * as a UTF-16 code unit, and UnescapeStoredText copies every other byte as it is.
 */
#include "sheetserver/cell_text.h"

#include "sheetserver/utf8.h"

namespace sheetserver {
namespace {

// The code unit of an escape "_xHHHH_" at `at`, or -1.
int EscapeAt(std::string_view text, std::size_t at) {
    // All seven characters must be present, so an escape cut off by the end of the text stays
    // literal.
    if (at + 7 > text.size() || text[at] != '_' || text[at + 1] != 'x' || text[at + 6] != '_')
        return -1;
    int value = 0;
    for (std::size_t i = at + 2; i < at + 6; ++i) {
        const char c = text[i];
        const int digit = c >= '0' && c <= '9'   ? c - '0'
                          : c >= 'a' && c <= 'f' ? c - 'a' + 10
                          : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                 : -1;
        if (digit < 0)
            return -1;
        value = value * 16 + digit;
    }
    return value;
}

} // namespace

void UnescapeStoredText(std::string& text) {
    // Text without "_x" is left as it is, with no copy made.
    if (text.find("_x") == std::string::npos)
        return;
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const int unit = EscapeAt(text, i);
        if (unit < 0) {
            out += text[i++];
            continue;
        }
        i += 7;
        char32_t c = static_cast<char32_t>(unit);
        // A high surrogate joins only with a low-surrogate escape right after it: _xD83D__xDE00_
        // gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. An unpaired half becomes U+FFFD.
        if (unit >= 0xD800 && unit <= 0xDBFF) {
            const int low = EscapeAt(text, i);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                c = 0x10000 + ((c - 0xD800) << 10) + (static_cast<char32_t>(low) - 0xDC00);
                i += 7;
            } else {
                c = 0xFFFD;
            }
        } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
            c = 0xFFFD;
        }
        // An _x0000_ escape is dropped.
        if (c != 0)
            AppendUtf8(c, out);
    }
    text = std::move(out);
}

} // namespace sheetserver
