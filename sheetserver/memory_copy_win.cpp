// memcpy and memmove for the Windows build, linked in place of the C library's.
//
// Reading a workbook copies millions of short texts (cell values, attribute values, pieces of
// XML text), and writing CSV as many again. The C library that MinGW programs use is msvcrt.dll,
// and Wine's copies the unaligned head of every block with string instructions one byte and one
// word at a time: a copy of a dozen bytes costs as much as one of hundreds. Definitions in the
// module's own objects take precedence over the import library, for this module's code and for
// the statically linked C++ library alike. Both are one function: every copy is safe for
// overlapping blocks.
#include "sheetserver/memory_copy.h"

extern "C" void* memmove(void* destination, const void* source, std::size_t n) {
    sheetserver::CopyBytes(destination, source, n);
    return destination;
}

extern "C" void* memcpy(void* destination, const void* source, std::size_t n) {
    sheetserver::CopyBytes(destination, source, n);
    return destination;
}
