/*
 * Decodes XML character data into UTF-8. Text between ampersands is copied as it is, and each of
 * the five predefined entity names becomes its character. A name starting with '#' goes to
 * CharacterReference, which parses decimal digits, or hex digits after 'x', and appends the code
 * point through AppendUtf8. Any other name, an ampersand with no semicolon after it, or a code
 * point out of range fails the whole decode, and out keeps whatever was appended before that
 * point.
 */
#include "sheetserver/xml_text.h"

#include "kit/byte_scan.h"
#include "sheetserver/utf8.h"

namespace sheetserver {
namespace {

// Takes the reference body after '#'. Allowing at most eight digits keeps the value inside 32 bits
// before the range check: eight hex digits reach at most 0xFFFFFFFF, and eight decimal digits stay
// below 10^8.
bool CharacterReference(std::string_view digits, std::string& out) {
    int base = 10;
    if (!digits.empty() && digits[0] == 'x') {
        base = 16;
        digits.remove_prefix(1);
    }
    // An empty body, as in "&#;" or "&#x;", fails here.
    if (digits.empty() || digits.size() > 8)
        return false;
    char32_t value = 0;
    for (char c : digits) {
        // Only a lower-case 'x' marks hex, and in base 10 only decimal digits count. For example,
        // "x4A" gives 4*16+10 = 74, the letter 'J'.
        int digit = c >= '0' && c <= '9'                 ? c - '0'
                    : base == 16 && c >= 'a' && c <= 'f' ? c - 'a' + 10
                    : base == 16 && c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                         : -1;
        if (digit < 0)
            return false;
        value = value * base + digit;
    }
    // NUL, values above the last Unicode code point and the UTF-16 surrogate range are rejected,
    // so nothing invalid reaches AppendUtf8.
    if (value == 0 || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        return false;
    AppendUtf8(value, out);
    return true;
}

} // namespace

bool DecodeXmlText(std::string_view raw, std::string& out) {
    for (;;) {
        // With no '&' left, amp is npos, and substr(0, npos) below appends the whole rest before
        // returning.
        const std::size_t amp = kit::FindIn(raw, '&');
        out.append(raw.substr(0, amp));
        if (amp == std::string_view::npos)
            return true;
        const std::size_t semi = kit::FindIn(raw, ';', amp);
        if (semi == std::string_view::npos)
            return false;
        // For "a&lt;b", amp is 1 and semi is 4, so the name is substr(2, 2), which is "lt".
        const std::string_view name = raw.substr(amp + 1, semi - amp - 1);
        if (name == "lt")
            out += '<';
        else if (name == "gt")
            out += '>';
        else if (name == "amp")
            out += '&';
        else if (name == "quot")
            out += '"';
        else if (name == "apos")
            out += '\'';
        else if (name.empty() || name[0] != '#' || !CharacterReference(name.substr(1), out))
            return false;
        // Continues after the semicolon, so the next search starts past the reference just
        // decoded.
        raw.remove_prefix(semi + 1);
    }
}

} // namespace sheetserver
