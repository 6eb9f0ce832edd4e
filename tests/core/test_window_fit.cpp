// Windows open inside the work area at any scaling.
#include <gtest/gtest.h>

#include "forms/window_fit.h"

using qv::layout::Rect;

TEST(WindowFit, AWindowIsShrunkAndMovedIntoTheWorkArea) {
    const Rect work{0, 0, 1366, 728};  // 1366 x 768 less a 40-pixel taskbar
    const struct {
        const char* what;
        Rect wanted, placed;
    } cases[] = {
        {"fits as it is", {100, 50, 800, 600}, {100, 50, 800, 600}},
        {"bottom off the screen: moved up", {100, 300, 800, 600}, {100, 128, 800, 600}},
        {"taller than the work area: as tall as it", {10, 10, 1558, 961}, {0, 0, 1366, 728}},
        {"left of and above the screen", {-50, -20, 400, 300}, {0, 0, 400, 300}},
        {"empty work area", {5, 5, 10, 10}, {0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        const Rect area = std::string_view(c.what) == "empty work area" ? Rect{} : work;
        EXPECT_EQ(qv::layout::fitInto(c.wanted, area), c.placed) << c.what;
    }
    // A work area that does not start at the origin: a taskbar at the left, a second monitor.
    EXPECT_EQ(qv::layout::fitInto({0, 0, 500, 400}, {60, 0, 1306, 768}), (Rect{60, 0, 500, 400}));
    EXPECT_EQ(qv::layout::fitInto({1900, 900, 500, 400}, {1366, 0, 1600, 960}),
              (Rect{1900, 560, 500, 400}));
    // Centred over an owner near the edge: still inside.
    EXPECT_EQ(qv::layout::centredIn(400, 300, {1200, 600, 300, 200}, {0, 0, 1366, 728}),
              (Rect{966, 428, 400, 300}));
}

TEST(WindowFit, TheReportWindowTakesAtMostTheWorkArea) {
    const struct {
        Rect work;
        double scale;
        Rect placed;
    } cases[] = {
        {{0, 0, 1366, 728}, 1.0, {3, 0, 1360, 728}},     // 1366 x 768, taskbar below
        {{0, 0, 1600, 960}, 1.0, {120, 30, 1360, 900}},  // 1600 x 1000: whole, centred
        {{0, 0, 1600, 960}, 1.5, {0, 0, 1600, 960}},     // 150 %: the whole work area
        {{0, 0, 1920, 1040}, 1.25, {110, 0, 1700, 1040}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(qv::layout::reportWindowPlace(c.work, c.scale), c.placed)
            << c.work.width << "x" << c.work.height << " at " << c.scale;
}
