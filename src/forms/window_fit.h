// Where a top-level window opens: never larger than the work area of its monitor (the screen
// less the taskbar), never beyond its edges, at any scaling. The same arithmetic for every
// front end; each gives it the work area and the window's frame in its own pixels.
#pragma once

#include "forms/layout_ratios.h"

namespace qv::layout {

// `wanted` made at most as large as `workArea` and moved, as little as it takes, inside it.
Rect fitInto(const Rect& wanted, const Rect& workArea);

// A window of that size (fitted) in the middle of `over` (an owner's frame, or the work area),
// then kept inside the work area.
Rect centredIn(int width, int height, const Rect& over, const Rect& workArea);

// The report window's frame: the size its table of every score and its chart want at 96 dpi
// times `scale`, at most the work area, in the middle of it.
inline constexpr int kReportWidth = 1360;
inline constexpr int kReportHeight = 900;
Rect reportWindowPlace(const Rect& workArea, double scale);

}  // namespace qv::layout
