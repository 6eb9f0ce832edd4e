// Window classes and off-screen pictures shared by the program's own windows.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <vector>

namespace qv::win {

// Registers the class `name` once for this program; a top-level class gets the program's
// icon and the dialog background, a child class neither.
void registerWindowClass(const wchar_t* name, WNDPROC proc, bool topLevel);

// What `paint` draws on a width x height 32-bit picture, top row first, one 0x00RRGGBB-like
// value a pixel as the device left it; empty when the picture cannot be made.
std::vector<uint32_t> paintedPixels(int width, int height, const std::function<void(HDC)>& paint);

}  // namespace qv::win
