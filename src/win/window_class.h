// Window classes and off-screen pictures shared by the program's own windows.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "forms/layout_ratios.h"

namespace qv::win {

// Registers the class `name` once for this program; a top-level class gets the program's
// icon and the dialog background, a child class neither.
void registerWindowClass(const wchar_t* name, WNDPROC proc, bool topLevel);

// The work area (the screen less the taskbar) of the monitor nearest to `window`, or of the
// primary monitor when there is no window yet.
layout::Rect workAreaOf(HWND window);
// Moves `window` into that work area and makes it no larger: windows open whole on any
// screen at any scaling.
void keepInWorkArea(HWND window);
// WM_DPICHANGED: puts the window at the place the system suggests (in lp), kept in the work
// area.
void moveToSuggested(HWND window, LPARAM lp);
inline constexpr UINT kDpiChanged = 0x02E0;  // WM_DPICHANGED, missing from older headers

// What `paint` draws on a width x height 32-bit picture, top row first, one 0x00RRGGBB-like
// value a pixel as the device left it; empty when the picture cannot be made.
std::vector<uint32_t> paintedPixels(int width, int height, const std::function<void(HDC)>& paint);

}  // namespace qv::win
