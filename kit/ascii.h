// The ASCII case rule that link schemes, names in workbooks and format codes follow: A-Z and
// nothing else (never a byte of a two-byte character).
#pragma once

namespace kit {

inline char AsciiLower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

} // namespace kit
