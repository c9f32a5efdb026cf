// Copies of bytes between blocks that may overlap, sixteen bytes at a time: the memmove that
// the Windows build links in place of the C library's (memory_copy_win.cpp says why).
#pragma once

#include "kit/portable.h"

#if !KIT_SSE2
#error "the copy needs SSE2, which every x64 processor has"
#endif

#include <cstddef>
#include <cstdint>

namespace sheetserver::copy_detail {

using Block = __m128i;

inline Block Load(const unsigned char* p) {
    return _mm_loadu_si128(reinterpret_cast<const Block*>(p));
}
inline void Store(unsigned char* p, Block v) {
    _mm_storeu_si128(reinterpret_cast<Block*>(p), v);
}

template <typename Word> inline Word LoadWord(const unsigned char* p) {
    return kit::LoadUnaligned<Word>(p);
}

template <typename Word> inline void StoreWord(unsigned char* p, Word w) {
    kit::StoreUnaligned(p, w);
}

// Every byte is loaded before any is stored, so the blocks may overlap.
inline void CopySmall(unsigned char* d, const unsigned char* s, std::size_t n) {
    if (n >= 16) { // up to 32
        const Block head = Load(s), tail = Load(s + n - 16);
        Store(d, head);
        Store(d + n - 16, tail);
    } else if (n >= 8) {
        const auto head = LoadWord<std::uint64_t>(s), tail = LoadWord<std::uint64_t>(s + n - 8);
        StoreWord(d, head);
        StoreWord(d + n - 8, tail);
    } else if (n >= 4) {
        const auto head = LoadWord<std::uint32_t>(s), tail = LoadWord<std::uint32_t>(s + n - 4);
        StoreWord(d, head);
        StoreWord(d + n - 4, tail);
    } else if (n > 0) {
        const unsigned char first = s[0], middle = s[n / 2], last = s[n - 1];
        d[0] = first;
        d[n / 2] = middle;
        d[n - 1] = last;
    }
}

// More than 32 bytes. The first and last 16 are loaded at the start and stored at the end; the
// blocks between go in the direction that never overwrites a source byte before it is read.
KIT_NO_LOOP_TO_LIBRARY_CALL inline void CopyLarge(unsigned char* d, const unsigned char* s,
                                                  std::size_t n) {
    const Block head = Load(s), tail = Load(s + n - 16);
    const auto gap = reinterpret_cast<std::uintptr_t>(d) - reinterpret_cast<std::uintptr_t>(s);
    if (gap >= n) { // forward: d before s, or no overlap
        for (std::size_t at = 16; at < n - 16; at += 16)
            Store(d + at, Load(s + at));
    } else { // backward: d inside the source, after s; the last block may reach into the head
        for (auto at = static_cast<std::ptrdiff_t>(n) - 32; at > 0; at -= 16)
            Store(d + at, Load(s + at));
    }
    Store(d, head);
    Store(d + n - 16, tail);
}

} // namespace sheetserver::copy_detail

namespace sheetserver {

// memmove: the blocks may overlap.
inline void CopyBytes(void* destination, const void* source, std::size_t n) {
    auto* d = static_cast<unsigned char*>(destination);
    const auto* s = static_cast<const unsigned char*>(source);
    if (n <= 32)
        copy_detail::CopySmall(d, s, n);
    else
        copy_detail::CopyLarge(d, s, n);
}

} // namespace sheetserver
