// The ASCII case rule that names in workbooks and format codes follow: A-Z and nothing else.
#pragma once

namespace sheetserver {

inline char AsciiLower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

} // namespace sheetserver
