// What the fast routines need of the compiler and the processor, in one place, so that the rest
// of the code is standard C++ that MSVC builds as well as GCC.
#pragma once

#include <cstring>

#if defined(__SSE2__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 2)
#define KIT_SSE2 1
#include <emmintrin.h>
#endif

#if defined(_MSC_VER) && !defined(__clang__)
#include <intrin.h>
// MSVC expands memcpy of a fixed size inline.
#define KIT_FIXED_COPY(to, from, size) std::memcpy(to, from, size)
#define KIT_NO_LOOP_TO_LIBRARY_CALL
#else
// A copy of a fixed size as one load and one store, never a call: in a module that defines
// memcpy itself, a call would come back to that definition.
#define KIT_FIXED_COPY(to, from, size) __builtin_memcpy(to, from, size)
#endif

#if defined(__GNUC__) && !defined(__clang__)
// Keeps GCC from turning a copying loop into a call of memmove, for the same reason.
#define KIT_NO_LOOP_TO_LIBRARY_CALL __attribute__((optimize("no-tree-loop-distribute-patterns")))
#elif !defined(KIT_NO_LOOP_TO_LIBRARY_CALL)
#define KIT_NO_LOOP_TO_LIBRARY_CALL
#endif

namespace kit {

// The index of the lowest set bit of a nonzero mask.
inline int LowestSetBit(unsigned mask) {
#if defined(_MSC_VER) && !defined(__clang__)
    unsigned long index = 0;
    _BitScanForward(&index, mask);
    return static_cast<int>(index);
#else
    return __builtin_ctz(mask);
#endif
}

// A value of type T from bytes at any alignment, and back.
template <typename T> inline T LoadUnaligned(const void* p) {
    T value;
    KIT_FIXED_COPY(&value, p, sizeof value);
    return value;
}
template <typename T> inline void StoreUnaligned(void* p, T value) {
    KIT_FIXED_COPY(p, &value, sizeof value);
}

} // namespace kit
