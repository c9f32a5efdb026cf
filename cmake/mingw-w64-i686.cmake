# Cross build for 32-bit Windows with Debian's MinGW-w64 (posix threads): the same sources,
# for 32-bit Windows and the 32-bit side of 64-bit Windows.
set(CMAKE_SYSTEM_PROCESSOR x86)
set(triple i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64-common.cmake)
# Tests of the 32-bit build run under Wine, in a 32-bit prefix of their own.
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../scripts/wine-run-x86)
