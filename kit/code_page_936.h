// The one byte rule of code page 936 texts: a byte of 0x80 or above leads a two-byte
// character, and the byte after it belongs to that character whatever its value (it may be
// 0x5C, a backslash, or 0x0A... never as a character of its own).
#pragma once

#include <cstddef>

namespace kit {

constexpr bool IsLeadByte(unsigned char byte) {
    return byte >= 0x80;
}

// How many bytes the character that starts with `byte` takes: 1 or 2. Branch-free.
constexpr std::size_t CharacterLength(unsigned char byte) {
    return 1 + (byte >> 7);
}

} // namespace kit
