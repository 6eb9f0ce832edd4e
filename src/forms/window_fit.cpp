#include "forms/window_fit.h"

#include <algorithm>
#include <cmath>

namespace qv::layout {

Rect fitInto(const Rect& wanted, const Rect& workArea) {
    Rect r = wanted;
    r.width = std::clamp(r.width, 0, std::max(0, workArea.width));
    r.height = std::clamp(r.height, 0, std::max(0, workArea.height));
    // The right and bottom edges first, so that a window too far up or left ends at the
    // work area's left and top edge, where its title bar and menu are.
    r.x = std::max(std::min(r.x, workArea.x + workArea.width - r.width), workArea.x);
    r.y = std::max(std::min(r.y, workArea.y + workArea.height - r.height), workArea.y);
    return r;
}

Rect centredIn(int width, int height, const Rect& over, const Rect& workArea) {
    return fitInto(
        {over.x + (over.width - width) / 2, over.y + (over.height - height) / 2, width, height},
        workArea);
}

Rect reportWindowPlace(const Rect& workArea, double scale) {
    const auto scaled = [scale](int v) { return static_cast<int>(std::lround(v * scale)); };
    const int width = std::min(scaled(kReportWidth), workArea.width);
    const int height = std::min(scaled(kReportHeight), workArea.height);
    return centredIn(width, height, workArea, workArea);
}

}  // namespace qv::layout
