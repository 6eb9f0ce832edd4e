/*
 * Turns a balance report into the text and numbers a chart of class means needs, without drawing
 * anything. Title text is built whole and then split, so both title functions share one wording.
 * Axis ranges come from the collected means, widened a little and rounded outward to a round step.
 * Label spacing is chosen first, and its result is then passed in for each class.
 */
#include "forms/chart_description.h"

#include <algorithm>
#include <cmath>

#include "text/rules.h"
#include "text/texts.h"

namespace qv::chart {

namespace {

std::string twoDecimals(double v) {
    return report::SheetCell::makeDecimal(v).display();
}

// The least of 1, 2, 5 times a power of ten that is at least `raw`.
double roundStep(double raw) {
    const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
    // The tolerance keeps a `raw` that rounding left a hair above a candidate from jumping to the
    // next one.
    for (const double m : {1.0, 2.0, 5.0})
        if (m * magnitude >= raw * (1 - 1e-9)) return m * magnitude;
    return 10 * magnitude;
}

}  // namespace

std::pair<std::string, std::string> titleParts(const report::BalanceReport& report, int score) {
    namespace t = texts::report;
    const auto k = static_cast<std::size_t>(score);
    const std::string& name = report::scoreName(score);
    const std::string head = text::fillIn(t::chartTitle, {name});
    std::string whole = head;
    if (report.overall.students > 0) {
        const std::string mean = twoDecimals(report.overall.scores[k].mean);
        if (const auto& spread = report.spread.mean[k])
            whole = text::fillIn(t::chartTitleWithSpread, {name, mean, twoDecimals(*spread)});
        else
            whole = text::fillIn(t::chartTitleWithMean, {name, mean});
    }
    // The split relies on both longer templates beginning with exactly the filled short title.
    // Without students the second part is empty.
    return {head, whole.substr(head.size())};
}

std::string title(const report::BalanceReport& report, int score) {
    auto [head, figures] = titleParts(report, score);
    return head + figures;
}

AxisRange valueAxis(const std::vector<double>& values) {
    if (values.empty()) return {};
    const auto [lowest, highest] = std::minmax_element(values.begin(), values.end());
    const double lo = *lowest, hi = *highest, spread = hi - lo;
    // Equal values still get a range a little around them.
    const double room = spread > 0 ? spread * 0.15 : std::max(1.0, std::abs(hi) * 0.02);
    // 10 and 20 start at 0 (10 <= 2 * 10). 280 and 282.84 do not: the raw range 279.574 to 283.266
    // gives step 1 and an axis from 279 to 284.
    const bool fromZero = lo >= 0 && lo <= 2 * spread;
    const double rawLow = fromZero ? 0 : lo - room;
    const double rawHigh = hi + room;
    AxisRange a;
    a.step = roundStep((rawHigh - rawLow) / 5);
    a.low = std::floor(rawLow / a.step) * a.step;
    if (lo >= 0) a.low = std::max(0.0, a.low);
    a.high = std::ceil(rawHigh / a.step) * a.step;
    if (a.high <= a.low) a.high = a.low + a.step;
    // Step 0.5 gives 1 decimal, 0.05 gives 2, and 1 or more gives 0.
    a.decimals = std::max(0, static_cast<int>(-std::floor(std::log10(a.step) + 1e-9)));
    return a;
}

AxisRange meansAxis(const report::BalanceReport& report, int score) {
    const auto k = static_cast<std::size_t>(std::clamp(score, 0, report::kScoreCount - 1));
    std::vector<double> values;
    for (const report::ClassFigures& f : report.classes)
        if (f.students > 0) values.push_back(f.scores[k].mean);
    if (report.overall.students > 0) values.push_back(report.overall.scores[k].mean);
    return valueAxis(values);
}

int labelEvery(double slotWidth, double labelWidth) {
    const double wanted = labelWidth * 1.5;  // the number and a gap of half of it
    if (slotWidth <= 0) return 1;
    // Slots of 10 and a label of 20 want 30, so 5 is returned. The cap ends the search for tiny
    // slots before `every` can overflow.
    for (int every = 1;; every *= 10)
        for (const int m : {1, 2, 5})
            if (every * m * slotWidth >= wanted || every * m >= 1000000) return every * m;
}

// An `every` below 1 counts as 1, which keeps the remainder from dividing by zero.
bool labelled(int classIndex, int every) {
    // Class 1 too when the next number is far enough away (not beside 2).
    every = std::max(1, every);
    return (classIndex + 1) % every == 0 || (classIndex == 0 && every > 2);
}

}  // namespace qv::chart
