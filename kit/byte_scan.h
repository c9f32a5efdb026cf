// The byte scanners of the program and the stand-in server, in one place: word-at-a-time tests
// for runs of plain ASCII (the program's lines and fields), and searches for a byte or a text
// sixteen bytes at a time (the server's XML and cells). Each has a plain reference version in
// the tests, and the fuzz targets compare the two.
#pragma once

#include "kit/portable.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace kit {

inline constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
inline constexpr std::uint64_t kHighBits = 0x8080808080808080ULL;

inline std::uint64_t LoadWord(const char* p) {
    return LoadUnaligned<std::uint64_t>(p);
}

// Nonzero when some byte of `word` is zero.
constexpr std::uint64_t HasZeroByte(std::uint64_t word) {
    return (word - kOnes) & ~word & kHighBits;
}

// Nonzero when some byte of `word` equals `byte`.
constexpr std::uint64_t HasByte(std::uint64_t word, unsigned char byte) {
    return HasZeroByte(word ^ (kOnes * byte));
}

// Nonzero when some byte of `word` is 0x80 or above.
constexpr std::uint64_t HasHighByte(std::uint64_t word) {
    return word & kHighBits;
}

// The first byte equal to `c` in [p, end), or end. Sixteen bytes at a time where the processor
// has SSE2: the C library's memchr is a loop over single bytes on some platforms (Wine's msvcrt
// among them), and these searches pass over every byte of a workbook. Bytes from `end` up to
// `readable` may be read, never matched: a short text inside a larger buffer is then looked at
// in one piece.
inline const char* FindByte(const char* p, const char* end, const char* readable, char c) {
#if KIT_SSE2
    const __m128i needle = _mm_set1_epi8(c);
    while (p < end && readable - p >= 16) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, needle)));
        if (end - p < 16)
            mask &= (1u << (end - p)) - 1;
        if (mask)
            return p + LowestSetBit(mask);
        p += 16;
    }
#else
    static_cast<void>(readable);
#endif
    while (p < end && *p != c)
        ++p;
    return p < end ? p : end;
}

inline const char* FindByte(const char* p, const char* end, char c) {
    return FindByte(p, end, end, c);
}

// string_view::find for one byte and for a text, by FindByte.
inline std::size_t FindIn(std::string_view text, char c, std::size_t from = 0) {
    if (from >= text.size())
        return std::string_view::npos;
    const char* const end = text.data() + text.size();
    const char* found = FindByte(text.data() + from, end, c);
    return found == end ? std::string_view::npos : static_cast<std::size_t>(found - text.data());
}

// The first `what` in `text` from `from` on. Bytes after the text up to `readable` may be read,
// as for FindByte.
inline std::size_t FindIn(std::string_view text, std::string_view what, std::size_t from,
                          const char* readable) {
    if (what.empty())
        return from <= text.size() ? from : std::string_view::npos;
    const char* const end = text.data() + text.size();
    for (const char* p = text.data() + std::min(from, text.size());; ++p) {
        p = FindByte(p, end, readable, what[0]);
        if (static_cast<std::size_t>(end - p) < what.size())
            return std::string_view::npos;
        if (std::memcmp(p + 1, what.data() + 1, what.size() - 1) == 0)
            return static_cast<std::size_t>(p - text.data());
    }
}

inline std::size_t FindIn(std::string_view text, std::string_view what, std::size_t from = 0) {
    return FindIn(text, what, from, text.data() + text.size());
}

// a == b for the short texts of names: inline, where == calls the C library's memcmp for every
// comparison whose length is not known when compiling.
inline bool SameText(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i])
            return false;
    return true;
}

} // namespace kit
