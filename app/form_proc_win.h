// The window procedure of every window built from a record: a line per message, each handed to
// a small function of its own.
#pragma once

#include <windows.h>

namespace velmora {

inline constexpr char kFormClass[] = "VelmoraForm";

LRESULT CALLBACK FormProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) noexcept;

} // namespace velmora
