// Searches for bytes in the large texts of a workbook: its XML parts and its cells.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace sheetserver {

// The first byte equal to `c` in [p, end), or end. Sixteen bytes at a time where the processor
// has SSE2: the C library's memchr is a loop over single bytes on some platforms (Wine's msvcrt
// among them), and these searches pass over every byte of a workbook. Bytes from `end` up to
// `readable` may be read, never matched: a short text inside a larger buffer is then looked at
// in one piece.
inline const char* FindByte(const char* p, const char* end, const char* readable, char c) {
#if defined(__SSE2__)
    const __m128i needle = _mm_set1_epi8(c);
    while (p < end && readable - p >= 16) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, needle)));
        if (end - p < 16)
            mask &= (1u << (end - p)) - 1;
        if (mask)
            return p + __builtin_ctz(mask);
        p += 16;
    }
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

} // namespace sheetserver
