#include "win/report_chart.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "tables/schema.h"
#include "text/rules.h"
#include "text/texts.h"
#include "win/fonts.h"
#include "win/wide_text.h"
#include "win/window_class.h"

namespace qv::win {

namespace {

namespace t = texts::report;

// Room around the bars, at 96 dots per inch: the value labels left, the class numbers, the
// axis title and the legend below.
constexpr int kLeft = 56, kRight = 16, kBottom = 62, kTitleLine = 22;

std::string twoDecimals(double v) {
    return report::SheetCell::makeDecimal(v).display();
}

void drawText(HDC dc, const std::string& gbkText, RECT r, UINT format) {
    const std::wstring w = wide(gbkText);
    DrawTextW(dc, w.c_str(), static_cast<int>(w.size()), &r, format | DT_NOPREFIX);
}

int textWidth(HDC dc, HFONT font, const std::string& gbkText) {
    HGDIOBJ old = SelectObject(dc, font);
    const std::wstring w = wide(gbkText);
    SIZE size{};
    GetTextExtentPoint32W(dc, w.c_str(), static_cast<int>(w.size()), &size);
    SelectObject(dc, old);
    return size.cx;
}

std::string axisLabel(double v, int decimals) {
    if (decimals == 0) return text::fromInteger(static_cast<int64_t>(std::lround(v)));
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals, v);
    return buffer;
}

COLORREF colour(chart::Colour c) {
    return RGB(c.r, c.g, c.b);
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
    const double v = std::clamp(value, axis.low, axis.high);
    return plot.bottom -
           static_cast<int>(std::lround((v - axis.low) / (axis.high - axis.low) * height));
}

ChartLayout chartLayout(HDC dc, int width, int height, const report::BalanceReport& report,
                        int score, HFONT font, HFONT titleFont) {
    ChartLayout l;
    HGDIOBJ old = SelectObject(dc, font);
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    SelectObject(dc, old);
    l.scale = std::max(1.0, metrics.tmHeight / 16.0);
    auto px = [&](int v) { return static_cast<int>(std::lround(v * l.scale)); };
    l.titleLines = textWidth(dc, titleFont, chartTitle(report, score)) > width - px(8) ? 2 : 1;
    const int top = px(kTitleLine) * l.titleLines + px(8);
    l.plot = {px(kLeft), top, std::max(px(kLeft) + 1, width - px(kRight)),
              std::max(top + 1, height - px(kBottom))};
    l.axis = chart::meansAxis(report, score);
    const int n = static_cast<int>(report.classes.size());
    l.slot = n > 0 ? static_cast<double>(l.plot.right - l.plot.left) / n : 0;
    l.every = chart::labelEvery(l.slot, textWidth(dc, font, text::fromInteger(std::max(1, n))));
    return l;
}

std::string chartTitle(const report::BalanceReport& report, int score) {
    return chart::title(report, score);
}

void paintClassMeans(HDC dc, int width, int height, const report::BalanceReport* report, int score,
                     HFONT font, HFONT titleFont) {
    RECT all{0, 0, width, height};
    FillRect(dc, &all, GetSysColorBrush(COLOR_WINDOW));
    if (!report || width <= kLeft + kRight || height <= 2 * kTitleLine + kBottom) return;
    const auto k = static_cast<std::size_t>(std::clamp(score, 0, report::kScoreCount - 1));
    const int n = static_cast<int>(report->classes.size());
    const ChartLayout l =
        chartLayout(dc, width, height, *report, static_cast<int>(k), font, titleFont);
    auto px = [&](int v) { return static_cast<int>(std::lround(v * l.scale)); };

    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    HGDIOBJ oldFont = SelectObject(dc, titleFont);
    // The whole title, on two lines when one does not hold it.
    const auto [head, figures] = chart::titleParts(*report, static_cast<int>(k));
    if (l.titleLines == 1) {
        drawText(dc, head + figures, {0, px(4), width, px(4 + kTitleLine)},
                 DT_CENTER | DT_SINGLELINE | DT_VCENTER);
    } else {
        drawText(dc, head, {0, px(4), width, px(4 + kTitleLine)},
                 DT_CENTER | DT_SINGLELINE | DT_VCENTER);
        drawText(dc, figures, {0, px(4 + kTitleLine), width, px(4 + 2 * kTitleLine)},
                 DT_CENTER | DT_SINGLELINE | DT_VCENTER);
    }
    SelectObject(dc, font);

    // The value axis: a faint line and a label at every step.
    HPEN grid = CreatePen(PS_SOLID, 1, colour(chart::kGridLine));
    HPEN axis = CreatePen(PS_SOLID, 1, RGB(0x80, 0x80, 0x80));
    HGDIOBJ oldPen = SelectObject(dc, grid);
    const int steps = static_cast<int>(std::lround((l.axis.high - l.axis.low) / l.axis.step));
    // A short chart (a small screen at a high scaling) labels every k-th line, so that the
    // labels do not run into each other.
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    const int between = steps > 0 ? std::abs(l.yOf(l.axis.low) - l.yOf(l.axis.high)) / steps : 0;
    int labelEvery = 1;
    while (labelEvery < steps && between * labelEvery < metrics.tmHeight) ++labelEvery;
    for (int i = 0; i <= steps; ++i) {
        const double v = l.axis.low + i * l.axis.step;
        const int y = l.yOf(v);
        MoveToEx(dc, l.plot.left, y, nullptr);
        LineTo(dc, l.plot.right, y);
        if (i % labelEvery == 0)
            drawText(dc, axisLabel(v, l.axis.decimals),
                     {0, y - px(9), l.plot.left - px(6), y + px(9)},
                     DT_RIGHT | DT_SINGLELINE | DT_VCENTER);
    }
    SelectObject(dc, axis);
    MoveToEx(dc, l.plot.left, l.plot.top, nullptr);
    LineTo(dc, l.plot.left, l.plot.bottom);
    LineTo(dc, l.plot.right, l.plot.bottom);

    // The bars; an empty class has none. Every k-th class is numbered.
    HBRUSH bar = CreateSolidBrush(kBarColour);
    for (int i = 0; i < n; ++i) {
        const report::ClassFigures& f = report->classes[static_cast<std::size_t>(i)];
        if (f.students > 0) {
            RECT r{l.barLeft(i), l.yOf(f.scores[k].mean), l.barLeft(i) + l.barWidth(),
                   l.plot.bottom};
            FillRect(dc, &r, bar);
        }
        if (chart::labelled(i, l.every)) {
            const int middle = l.plot.left + static_cast<int>(std::lround((i + 0.5) * l.slot));
            drawText(
                dc, text::fromInteger(f.classNumber),
                {middle - px(30), l.plot.bottom + px(2), middle + px(30), l.plot.bottom + px(20)},
                DT_CENTER | DT_SINGLELINE | DT_VCENTER);
        }
    }
    std::string axisTitle = tables::recordFieldNames()[report::kClassColumn];
    if (l.every > 1) axisTitle = fillIn(t::classAxisAll, {text::fromInteger(n)});
    drawText(dc, axisTitle,
             {l.plot.left, l.plot.bottom + px(20), l.plot.right, l.plot.bottom + px(38)},
             DT_CENTER | DT_SINGLELINE | DT_VCENTER);

    // The cohort's mean across every bar.
    HPEN meanPen = CreatePen(PS_SOLID, std::max(2, px(2)), kMeanLineColour);
    const bool cohort = report->overall.students > 0 && n > 0;
    if (cohort) {
        SelectObject(dc, meanPen);
        const int y = l.yOf(report->overall.scores[k].mean);
        MoveToEx(dc, l.plot.left + 1, y, nullptr);
        LineTo(dc, l.plot.right, y);
    }

    // The legend along the foot: a blue square for the bars, a red stroke for the line.
    const int legendY = height - px(20);
    int x = l.plot.left;
    RECT swatch{x, legendY + px(4), x + px(12), legendY + px(16)};
    FillRect(dc, &swatch, bar);
    RECT label{x + px(18), legendY, x + px(200), legendY + px(20)};
    drawText(dc, std::string(t::classMeans), label, DT_LEFT | DT_SINGLELINE | DT_VCENTER);
    if (cohort) {
        x += px(140);
        SelectObject(dc, meanPen);
        MoveToEx(dc, x, legendY + px(10), nullptr);
        LineTo(dc, x + px(16), legendY + px(10));
        drawText(dc, fillIn(t::cohortMean, {twoDecimals(report->overall.scores[k].mean)}),
                 {x + px(22), legendY, x + px(260), legendY + px(20)},
                 DT_LEFT | DT_SINGLELINE | DT_VCENTER);
    }

    SelectObject(dc, oldPen);
    SelectObject(dc, oldFont);
    for (HGDIOBJ o : {static_cast<HGDIOBJ>(grid), static_cast<HGDIOBJ>(axis),
                      static_cast<HGDIOBJ>(meanPen), static_cast<HGDIOBJ>(bar)})
        DeleteObject(o);
}

void paintSmallCharts(HDC dc, int width, int height, const report::BalanceReport* report,
                      HFONT font, HFONT titleFont) {
    RECT all{0, 0, width, height};
    FillRect(dc, &all, GetSysColorBrush(COLOR_WINDOW));
    const int w = width / 2, h = height / 2;
    for (int k = 0; k < report::kScoreCount; ++k) {
        POINT old{};
        SetViewportOrgEx(dc, (k % 2) * w, (k / 2) * h, &old);
        paintClassMeans(dc, w, h, report, k, font, titleFont);
        SetViewportOrgEx(dc, old.x, old.y, nullptr);
    }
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

ChartLayout classMeansLayout(int width, int height, const report::BalanceReport& report,
                             int score) {
    HFONT font = createChineseFont(9, 96);
    HFONT titleFont = createChineseFont(10, 96, true);
    HDC dc = CreateCompatibleDC(nullptr);
    const ChartLayout l = chartLayout(dc, width, height, report, score, font, titleFont);
    DeleteDC(dc);
    for (HFONT f : {font, titleFont})
        if (f) DeleteObject(f);
    return l;
}

}  // namespace qv::win
