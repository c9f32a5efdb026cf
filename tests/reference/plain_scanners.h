// Plain reference versions of the fast routines: byte by byte, with no tricks, so that tests and
// fuzz targets can hold the fast ones to them.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace velmora::reference {

// The lines of a code page 936 text by the reader's rules: a line ends at a line feed (one
// carriage return before it is dropped), or before a NUL or 0x1A byte, which ends the text; a
// byte of 0x80 or above takes the byte after it, which then ends nothing (0x1A included), but
// for a NUL, which still ends the text.
inline std::vector<std::string> ReadLines(std::string_view text) {
    std::vector<std::string> lines;
    std::string line;
    bool open = false;     // a line has begun
    bool endsInCr = false; // its last byte is a carriage return of its own
    const auto end = [&] {
        if (endsInCr)
            line.pop_back();
        lines.push_back(line);
        line.clear();
        open = endsInCr = false;
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == 0x00 || c == 0x1A)
            break;
        open = true;
        if (c == '\n') {
            end();
            continue;
        }
        line += static_cast<char>(c);
        endsInCr = c == '\r';
        if (c >= 0x80 && i + 1 < text.size()) {
            const auto next = static_cast<unsigned char>(text[i + 1]);
            if (next == 0x00)
                break; // a NUL ends the text even there; the lead byte stays in the line
            line += static_cast<char>(next);
            ++i;
        }
    }
    if (open)
        end();
    return lines;
}

// Fields at every separator that does not begin on the second byte of a two-byte character;
// what follows the last separator is a field only if it is not empty.
inline std::vector<std::string> Split(std::string_view text, std::string_view separator) {
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size();) {
        if (!separator.empty() && text.substr(i, separator.size()) == separator) {
            fields.emplace_back(text.substr(start, i - start));
            i += separator.size();
            start = i;
        } else {
            i += static_cast<unsigned char>(text[i]) >= 0x80 ? 2 : 1;
        }
    }
    if (start < text.size())
        fields.emplace_back(text.substr(start));
    return fields;
}

// memmove, one byte at a time through a copy of the source.
inline void Move(unsigned char* destination, const unsigned char* source, std::size_t n) {
    const std::vector<unsigned char> copy(source, source + n);
    for (std::size_t i = 0; i < n; ++i)
        destination[i] = copy[i];
}

} // namespace velmora::reference
