// The proportional layout's arithmetic, shared by the Qt and the native window.
#include <gtest/gtest.h>

#include "forms/layout_ratios.h"

namespace {

using qv::layout::placeIn;
using qv::layout::ratiosOf;
using qv::layout::Rect;

TEST(LayoutRatios, PlacesScaleWithTheAreaAndTruncateTowardZero) {
    const struct {
        Rect control;
        int fromW, fromH;
        bool pixelHeight;
        int toW, toH;
        Rect expected;
    } cases[] = {
        // Twice the area: twice every number, negative places included.
        {{-2, 92, 520, 400}, 1029, 627, false, 2058, 1254, {-4, 184, 1040, 800}},
        // The same area gives the same place, even where the ratio is a hair short of it.
        {{1, 1, 1, 1}, 49, 49, false, 49, 49, {1, 1, 1, 1}},
        {{7, 3, 10, 10}, 3, 7, false, 3, 7, {7, 3, 10, 10}},
        // Truncation, not rounding, in both directions.
        {{3, 3, 3, 3}, 4, 4, false, 5, 5, {3, 3, 3, 3}},
        {{-3, -3, 3, 3}, 4, 4, false, 5, 5, {-3, -3, 3, 3}},
        // A combo box keeps its height in pixels.
        {{10, 10, 100, 21}, 200, 100, true, 400, 300, {20, 30, 200, 21}},
        // An empty area shrinks everything to its origin.
        {{10, 20, 30, 40}, 100, 100, false, 0, 0, {0, 0, 0, 0}},
        // A control beyond the right edge stays beyond it in proportion.
        {{1048, 18, 122, 30}, 1029, 627, false, 2058, 627, {2096, 18, 244, 30}},
    };
    for (const auto& c : cases) {
        const auto ratios = ratiosOf(c.control, c.fromW, c.fromH, c.pixelHeight);
        ASSERT_TRUE(ratios.has_value());
        EXPECT_EQ(placeIn(*ratios, c.toW, c.toH), c.expected)
            << c.control.x << "," << c.control.y << " in " << c.toW << "x" << c.toH;
    }
}

TEST(LayoutRatios, NothingIsTakenFromAnEmptyArea) {
    for (auto [w, h] : {std::pair{0, 10}, std::pair{10, 0}, std::pair{-1, 5}})
        EXPECT_FALSE(ratiosOf({1, 2, 3, 4}, w, h).has_value()) << w << "x" << h;
}

}  // namespace
