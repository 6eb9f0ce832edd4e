// The arithmetic of the proportional layout, shared by every window front end: a control's
// place as fractions of its parent's area when first seen, and its place in a new area.
#pragma once

#include <optional>

namespace qv::layout {

struct Rect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool operator==(const Rect&) const = default;
};

struct Ratios {
    double x;       // left edge in the parent's area / its width
    double y;       // top edge / the parent's height
    double width;   // width / the parent's width
    double height;  // height / the parent's height; a combo box keeps its pixel height
    bool pixelHeight;
};

// The ratios of `control` (in the parent area's coordinates) in an area of the given size;
// nothing while the area is empty, since a ratio of an empty area is no number.
std::optional<Ratios> ratiosOf(const Rect& control, int areaWidth, int areaHeight,
                               bool pixelHeight = false);

// The control's place in an area of the given size: each product truncated toward zero.
Rect placeIn(const Ratios& ratios, int areaWidth, int areaHeight);

}  // namespace qv::layout
