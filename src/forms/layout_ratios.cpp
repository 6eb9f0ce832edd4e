#include "forms/layout_ratios.h"

#include <algorithm>
#include <cmath>

namespace qv::layout {

namespace {

// Truncation toward zero. A ratio times the size it was taken from can come out a hair
// below the whole number it stands for (1.0 / 49 * 49 < 1); that hair is not a pixel.
int truncated(double v) {
    constexpr double kNoise = 1e-7;
    return static_cast<int>(std::trunc(v + (v < 0 ? -kNoise : kNoise)));
}

}  // namespace

std::optional<Ratios> ratiosOf(const Rect& control, int areaWidth, int areaHeight,
                               bool pixelHeight) {
    if (areaWidth <= 0 || areaHeight <= 0) return std::nullopt;
    const double pw = areaWidth;
    const double ph = areaHeight;
    return Ratios{control.x / pw, control.y / ph, control.width / pw,
                  pixelHeight ? double(control.height) : control.height / ph, pixelHeight};
}

Rect placeIn(const Ratios& r, int areaWidth, int areaHeight) {
    const double pw = std::max(0, areaWidth);
    const double ph = std::max(0, areaHeight);
    return {truncated(pw * r.x), truncated(ph * r.y), truncated(pw * r.width),
            r.pixelHeight ? truncated(r.height) : truncated(ph * r.height)};
}

}  // namespace qv::layout
