// The ASCII case rule that link schemes, names in workbooks and format codes follow: A-Z and
// nothing else (never a byte of a two-byte character).
#pragma once

#include <string_view>

namespace kit {

inline char AsciiLower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Whether `text` starts with `start`, A-Z and a-z taken for the same.
inline bool StartsWithIgnoringAsciiCase(std::string_view text, std::string_view start) {
    if (text.size() < start.size())
        return false;
    for (std::size_t i = 0; i < start.size(); ++i)
        if (AsciiLower(text[i]) != AsciiLower(start[i]))
            return false;
    return true;
}

inline bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && StartsWithIgnoringAsciiCase(a, b);
}

} // namespace kit
