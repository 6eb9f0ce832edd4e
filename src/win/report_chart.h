// The bar chart of the report window: one bar per class at its mean of the chosen score, the
// cohort's mean as a red line across them, a title with both figures and a legend. Painted
// with plain GDI into whatever device context it is given.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "report/balance.h"

namespace qv::win {

// Where the chart puts things in a picture of a given size.
struct ChartLayout {
    RECT plot{};           // the area of the bars; the value axis runs from plot.bottom (0) up
    double top = 1;        // the value at plot.top: a round number above the highest mean
    double step = 1;       // between the value axis's labels
    double slot = 0;       // the width each class has; its bar is 70 % of it, centred
    bool numbered = true;  // the classes are numbered under their bars (not above 40)

    // The bar of class index i (0-based): left and width.
    int barLeft(int i) const;
    int barWidth() const;
    // The vertical place of a value.
    int yOf(double value) const;
};

ChartLayout chartLayout(int width, int height, int classCount, double highest);

// The title above the bars (GBK): 各班<score>平均分（全体平均 a，最大差距 b）.
std::string chartTitle(const report::BalanceReport& report, int score);

// Paints the chart of `score` (0 .. 3) into a width x height area at the origin of `dc`;
// without a report only the background.
void paintClassMeans(HDC dc, int width, int height, const report::BalanceReport* report, int score,
                     HFONT font, HFONT titleFont);

// The chart as 32-bit pixels (0x00RRGGBB), top row first.
std::vector<uint32_t> classMeansPixels(int width, int height, const report::BalanceReport& report,
                                       int score);

// The colours the chart paints with, for whoever checks the picture.
inline constexpr COLORREF kBarColour = RGB(0x57, 0x96, 0xE2);
inline constexpr COLORREF kMeanLineColour = RGB(0xD0, 0x3A, 0x2F);

}  // namespace qv::win
