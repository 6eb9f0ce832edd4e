// The report's chart of class means, once for every front end that draws it (the Qt window
// and its PDF, the Win32 window and its printout): the title, the colours, the value axis's
// range and the class numbers written under the bars. The front ends only paint.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "report/balance.h"

namespace qv::chart {

struct Colour {
    uint8_t r, g, b;
};
inline constexpr Colour kBar{0x57, 0x96, 0xE2};
inline constexpr Colour kBarBorder{0x2C, 0x63, 0xB8};
inline constexpr Colour kMeanLine{0xD0, 0x3A, 0x2F};
inline constexpr Colour kGridLine{0xE2, 0xE6, 0xEC};

// The title (GBK): 各班<score>平均分（全体平均 a，最大差距 b）. A front end that cannot set it
// on one line breaks it before the bracket, never cuts it.
std::string title(const report::BalanceReport& report, int score);
// The title in two parts: the score's name part and the bracketed figures (may be empty).
std::pair<std::string, std::string> titleParts(const report::BalanceReport& report, int score);

// The value axis: from `low` to `high` in steps of `step` (1, 2 or 5 times a power of ten,
// about five steps), labels with `decimals` decimals.
struct AxisRange {
    double low = 0;
    double high = 1;
    double step = 1;
    int decimals = 0;
    bool operator==(const AxisRange&) const = default;
};

// The range that shows how far the values lie apart: it spans them with a little room, and
// starts at 0 only when they are spread wide compared to their height (then a bar's length is
// its value); close values get a range around them, so a spread of 2.84 on means near 280
// fills the plot instead of a hair of it.
AxisRange valueAxis(const std::vector<double>& values);

// The axis for score `score` of a report: its classes' means (empty classes have none) and
// the cohort's mean, which the chart marks with a line.
AxisRange meansAxis(const report::BalanceReport& report, int score);

// Which classes are numbered under their bars: every k-th, k the least of 1, 2, 5, 10, 20,
// 50 … for which k slots of `slotWidth` hold the widest number (`labelWidth`, same unit) with
// a gap; classes k, 2k, 3k …, and class 1 when k is above 2 (1, 5, 10, 15 for k = 5; 2, 4,
// 6 for k = 2).
int labelEvery(double slotWidth, double labelWidth);
bool labelled(int classIndex, int every);

}  // namespace qv::chart
