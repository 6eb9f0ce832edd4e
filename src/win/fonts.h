// The window font: "Microsoft YaHei UI" where the system has it (Windows 8 on; Windows 7
// with updates), "SimSun", which every Chinese Windows has, elsewhere (and a Chinese font of
// the host where the program runs under a Windows layer on Linux).
#pragma once

#include <windows.h>

#include <string>

namespace qv::win {

// The first of the program's font families the system has; the last one otherwise.
const std::wstring& chineseFontFamily();

// A font of `points` at `dpi` dots per inch; the caller deletes it.
HFONT createChineseFont(double points, UINT dpi, bool bold = false);
// A fixed-pitch font with Chinese characters two Latin characters wide, so that lines of
// the statistics box line up in columns as their spaces intend.
HFONT createFixedPitchChineseFont(double points, UINT dpi);
// The same family at a height in pixels, for the painted pictures.
HFONT createChinesePixelFont(int pixels, bool bold = false);

// The font of printed pages: SimSun, which every Chinese Windows has, or the nearest
// Chinese family the system offers. `points` at `dpi` device units an inch (a printer's).
HFONT createPrintFont(double points, int dpi, bool bold = false);
const std::wstring& printFontFamily();

// Dots per inch of the monitor a window is on (the system's on Windows 7 and 8).
UINT dpiOf(HWND window);

}  // namespace qv::win
