#include "win/report_chart.h"

#include <algorithm>
#include <cmath>

#include "tables/schema.h"
#include "text/rules.h"
#include "text/texts.h"
#include "win/fonts.h"
#include "win/wide_text.h"
#include "win/window_class.h"

namespace qv::win {

namespace {

namespace t = texts::report;

// Above this many classes the numbers under the bars would run into each other.
constexpr int kMostNumberedClasses = 40;

// Room around the bars, at 96 dots per inch: the value labels left, the title above, the
// class numbers, the axis title and the legend below.
constexpr int kLeft = 52, kRight = 16, kTop = 30, kBottom = 62;

std::string twoDecimals(double v) {
    return report::SheetCell::makeDecimal(v).display();
}

void drawText(HDC dc, const std::string& gbkText, RECT r, UINT format) {
    const std::wstring w = wide(gbkText);
    DrawTextW(dc, w.c_str(), static_cast<int>(w.size()), &r, format | DT_NOPREFIX);
}

}  // namespace

int ChartLayout::barLeft(int i) const {
    return plot.left + static_cast<int>(std::lround(i * slot + (slot - barWidth()) / 2.0));
}

int ChartLayout::barWidth() const {
    return std::max(1, static_cast<int>(std::lround(slot * 0.7)));
}

int ChartLayout::yOf(double value) const {
    const double height = plot.bottom - plot.top;
    return plot.bottom - static_cast<int>(std::lround(value / top * height));
}

ChartLayout chartLayout(int width, int height, int classCount, double highest) {
    ChartLayout l;
    l.plot = {kLeft, kTop, std::max(kLeft + 1, width - kRight),
              std::max(kTop + 1, height - kBottom)};
    // A round top a little above the highest mean, in steps of 1, 2 or 5 times a power of
    // ten, about five of them.
    const double raw = highest > 0 ? highest * 1.1 : 1;
    const double magnitude = std::pow(10.0, std::floor(std::log10(raw / 5)));
    for (const double m : {1.0, 2.0, 5.0, 10.0}) {
        l.step = m * magnitude;
        if (raw / l.step <= 5.0) break;
    }
    l.top = std::ceil(raw / l.step) * l.step;
    l.slot = classCount > 0 ? static_cast<double>(l.plot.right - l.plot.left) / classCount : 0;
    l.numbered = classCount <= kMostNumberedClasses;
    return l;
}

std::string chartTitle(const report::BalanceReport& report, int score) {
    const auto k = static_cast<std::size_t>(score);
    const std::string& name = report::scoreName(score);
    if (report.overall.students == 0) return fillIn(t::chartTitle, {name});
    const std::string mean = twoDecimals(report.overall.scores[k].mean);
    if (const auto& spread = report.spread.mean[k])
        return fillIn(t::chartTitleWithSpread, {name, mean, twoDecimals(*spread)});
    return fillIn(t::chartTitleWithMean, {name, mean});
}

void paintClassMeans(HDC dc, int width, int height, const report::BalanceReport* report, int score,
                     HFONT font, HFONT titleFont) {
    RECT all{0, 0, width, height};
    FillRect(dc, &all, GetSysColorBrush(COLOR_WINDOW));
    if (!report || width <= kLeft + kRight || height <= kTop + kBottom) return;
    const auto k = static_cast<std::size_t>(std::clamp(score, 0, report::kScoreCount - 1));
    const int n = static_cast<int>(report->classes.size());
    double highest = 0;
    for (const report::ClassFigures& f : report->classes)
        if (f.students > 0) highest = std::max(highest, f.scores[k].mean);
    const ChartLayout l = chartLayout(width, height, n, highest);

    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    HGDIOBJ oldFont = SelectObject(dc, titleFont);
    drawText(dc, chartTitle(*report, static_cast<int>(k)), {0, 4, width, kTop - 4},
             DT_CENTER | DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS);
    SelectObject(dc, font);

    // The value axis: a faint line and a label at every step.
    HPEN grid = CreatePen(PS_SOLID, 1, RGB(0xE2, 0xE6, 0xEC));
    HPEN axis = CreatePen(PS_SOLID, 1, RGB(0x80, 0x80, 0x80));
    HGDIOBJ oldPen = SelectObject(dc, grid);
    for (double v = 0; v <= l.top + l.step / 2; v += l.step) {
        const int y = l.yOf(v);
        MoveToEx(dc, l.plot.left, y, nullptr);
        LineTo(dc, l.plot.right, y);
        drawText(dc, text::fromInteger(static_cast<int64_t>(std::lround(v))),
                 {0, y - 9, l.plot.left - 6, y + 9}, DT_RIGHT | DT_SINGLELINE | DT_VCENTER);
    }
    SelectObject(dc, axis);
    MoveToEx(dc, l.plot.left, l.plot.top, nullptr);
    LineTo(dc, l.plot.left, l.plot.bottom);
    LineTo(dc, l.plot.right, l.plot.bottom);

    // The bars; an empty class has none.
    HBRUSH bar = CreateSolidBrush(kBarColour);
    for (int i = 0; i < n; ++i) {
        const report::ClassFigures& f = report->classes[static_cast<std::size_t>(i)];
        if (f.students > 0) {
            RECT r{l.barLeft(i), l.yOf(f.scores[k].mean), l.barLeft(i) + l.barWidth(),
                   l.plot.bottom};
            FillRect(dc, &r, bar);
        }
        if (l.numbered) {
            const int left = l.plot.left + static_cast<int>(std::lround(i * l.slot));
            const int right = l.plot.left + static_cast<int>(std::lround((i + 1) * l.slot));
            drawText(dc, text::fromInteger(f.classNumber),
                     {left, l.plot.bottom + 2, right, l.plot.bottom + 20},
                     DT_CENTER | DT_SINGLELINE | DT_VCENTER);
        }
    }
    std::string axisTitle = tables::recordFieldNames()[report::kClassColumn];
    if (!l.numbered) axisTitle = fillIn(t::classAxisAll, {text::fromInteger(n)});
    drawText(dc, axisTitle, {l.plot.left, l.plot.bottom + 20, l.plot.right, l.plot.bottom + 38},
             DT_CENTER | DT_SINGLELINE | DT_VCENTER);

    // The cohort's mean across every bar.
    HPEN meanPen = CreatePen(PS_SOLID, 2, kMeanLineColour);
    const bool cohort = report->overall.students > 0 && n > 0;
    if (cohort) {
        SelectObject(dc, meanPen);
        const int y = l.yOf(report->overall.scores[k].mean);
        MoveToEx(dc, l.plot.left + 1, y, nullptr);
        LineTo(dc, l.plot.right, y);
    }

    // The legend along the foot: a blue square for the bars, a red stroke for the line.
    const int legendY = height - 20;
    int x = l.plot.left;
    RECT swatch{x, legendY + 4, x + 12, legendY + 16};
    FillRect(dc, &swatch, bar);
    RECT label{x + 18, legendY, x + 200, legendY + 20};
    drawText(dc, std::string(t::classMeans), label, DT_LEFT | DT_SINGLELINE | DT_VCENTER);
    if (cohort) {
        x += 140;
        SelectObject(dc, meanPen);
        MoveToEx(dc, x, legendY + 10, nullptr);
        LineTo(dc, x + 16, legendY + 10);
        drawText(dc, fillIn(t::cohortMean, {twoDecimals(report->overall.scores[k].mean)}),
                 {x + 22, legendY, x + 260, legendY + 20}, DT_LEFT | DT_SINGLELINE | DT_VCENTER);
    }

    SelectObject(dc, oldPen);
    SelectObject(dc, oldFont);
    for (HGDIOBJ o : {static_cast<HGDIOBJ>(grid), static_cast<HGDIOBJ>(axis),
                      static_cast<HGDIOBJ>(meanPen), static_cast<HGDIOBJ>(bar)})
        DeleteObject(o);
}

std::vector<uint32_t> classMeansPixels(int width, int height, const report::BalanceReport& report,
                                       int score) {
    HFONT font = createChineseFont(9, 96);
    HFONT titleFont = createChineseFont(10, 96, true);
    std::vector<uint32_t> pixels = paintedPixels(width, height, [&](HDC dc) {
        paintClassMeans(dc, width, height, &report, score, font, titleFont);
    });
    for (uint32_t& px : pixels) px &= 0xFFFFFF;
    for (HFONT f : {font, titleFont})
        if (f) DeleteObject(f);
    return pixels;
}

}  // namespace qv::win
