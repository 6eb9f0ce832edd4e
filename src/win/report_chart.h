// The bar chart of the report window: one bar per class at its mean of the chosen score, the
// cohort's mean as a red line across them, a title with both figures and a legend. Painted
// with plain GDI into whatever device context it is given, after the chart's description
// (forms/chart_description.h): its range, its class numbers, its title and colours.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "forms/chart_description.h"
#include "report/balance.h"

namespace qv::win {

// Where the chart puts things in a picture of a given size.
struct ChartLayout {
    RECT plot{};            // the area of the bars; the value axis runs from plot.bottom up
    chart::AxisRange axis;  // the values at plot.bottom and plot.top, and the step between
    double slot = 0;        // the width each class has; its bar is 70 % of it, centred
    int every = 1;          // every k-th class is numbered under its bar
    int titleLines = 1;     // the title, broken before its figures when it is too wide
    double scale = 1;       // the text's size against 96 dots per inch

    // The bar of class index i (0-based): left and width.
    int barLeft(int i) const;
    int barWidth() const;
    // The vertical place of a value (kept inside the plot).
    int yOf(double value) const;
};

// The layout of the chart of `score` in a width x height picture, its texts measured in `dc`
// with `font` (the numbers) and `titleFont`.
ChartLayout chartLayout(HDC dc, int width, int height, const report::BalanceReport& report,
                        int score, HFONT font, HFONT titleFont);

// The title above the bars (GBK): 各班<score>平均分（全体平均 a，最大差距 b）.
std::string chartTitle(const report::BalanceReport& report, int score);

// Paints the chart of `score` (0 .. 3) into a width x height area at the origin of `dc`;
// without a report only the background.
void paintClassMeans(HDC dc, int width, int height, const report::BalanceReport* report, int score,
                     HFONT font, HFONT titleFont);
// The four scores' charts at once, each in a quarter of the area, each on its own scale.
void paintSmallCharts(HDC dc, int width, int height, const report::BalanceReport* report,
                      HFONT font, HFONT titleFont);

// The chart as 32-bit pixels (0x00RRGGBB), top row first, and its layout, at 96 dpi.
std::vector<uint32_t> classMeansPixels(int width, int height, const report::BalanceReport& report,
                                       int score);
ChartLayout classMeansLayout(int width, int height, const report::BalanceReport& report, int score);

// The colours the chart paints with, for whoever checks the picture.
inline constexpr COLORREF kBarColour = RGB(chart::kBar.r, chart::kBar.g, chart::kBar.b);
inline constexpr COLORREF kMeanLineColour =
    RGB(chart::kMeanLine.r, chart::kMeanLine.g, chart::kMeanLine.b);

}  // namespace qv::win
