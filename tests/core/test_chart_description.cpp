// The chart of class means: its value axis shows how far the classes lie apart, its class
// numbers do not run into each other, its title is the whole title.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "forms/chart_description.h"
#include "grid/grid.h"
#include "tables/schema.h"
#include "text/codec.h"

using qv::chart::AxisRange;

TEST(ChartDescription, TheValueAxisSpansTheMeansWithRoundSteps) {
    const struct {
        const char* what;
        std::vector<double> values;
        AxisRange axis;
    } cases[] = {
        // A spread of 2.84 near 280 fills the plot (it would be a hair on 0 .. 300).
        {"close means", {277.0, 278.5, 279.84, 278.89}, {276, 281, 1, 0}},
        {"far apart: from 0", {20, 40, 80, 46.67}, {0, 100, 20, 0}},
        {"equal means", {85, 85, 85}, {83, 87, 1, 0}},
        {"a spread under one point", {96.1, 96.3, 96.25}, {96.0, 96.4, 0.1, 1}},
        {"all zero", {0, 0}, {0, 1, 0.2, 1}},
        {"one class", {412.5}, {400, 425, 5, 0}},
    };
    for (const auto& c : cases) {
        const AxisRange a = qv::chart::valueAxis(c.values);
        EXPECT_NEAR(a.low, c.axis.low, 1e-9) << c.what;
        EXPECT_NEAR(a.high, c.axis.high, 1e-9) << c.what;
        EXPECT_NEAR(a.step, c.axis.step, 1e-12) << c.what;
        EXPECT_EQ(a.decimals, c.axis.decimals) << c.what;
        for (double v : c.values) {
            EXPECT_GE(v, a.low) << c.what;
            EXPECT_LE(v, a.high) << c.what;
        }
        // Whole steps from one end to the other, about five of them.
        const double steps = (a.high - a.low) / a.step;
        EXPECT_NEAR(steps, std::round(steps), 1e-6) << c.what;
        EXPECT_LE(steps, 10) << c.what;
    }
}

TEST(ChartDescription, CrowdedClassesAreNumberedEveryKth) {
    // 50 classes on a 700-pixel plot: 14 pixels a slot, numbers 16 pixels wide.
    const int every = qv::chart::labelEvery(14, 16);
    EXPECT_EQ(every, 2);
    const struct {
        double slot, label;
        int every;
    } cases[] = {{60, 16, 1}, {20, 16, 2}, {5, 16, 5}, {2, 24, 20}, {0.3, 24, 200}};
    for (const auto& c : cases) EXPECT_EQ(qv::chart::labelEvery(c.slot, c.label), c.every);
    std::string numbered;
    for (int i = 0; i < 21; ++i)
        if (qv::chart::labelled(i, 5)) numbered += std::to_string(i + 1) + " ";
    EXPECT_EQ(numbered, "1 5 10 15 20 ");
    numbered.clear();
    for (int i = 0; i < 9; ++i)
        if (qv::chart::labelled(i, 2)) numbered += std::to_string(i + 1) + " ";
    EXPECT_EQ(numbered, "2 4 6 8 ");  // 1 would stand beside 2
    for (int i = 0; i < 50; ++i) EXPECT_TRUE(qv::chart::labelled(i, 1));
}

TEST(ChartDescription, TheAxisAndTitleOfAReportScore) {
    // Four classes of ten, 指标分数三 from 300 down to 261 dealt in rotation: the class means
    // lie 3 points apart near 280.
    const auto& titles = qv::tables::recordFieldNames();
    qv::MemoryGrid records(std::vector<std::string>(titles.begin(), titles.end()));
    for (int i = 0; i < 40; ++i) {
        records.insertRow(i);
        records.setCellText(i, 0, std::to_string(1001 + i));
        records.setCellText(i, 1, "A" + std::to_string(i));
        records.setCellText(i, 2, "\xC4\xD0");  // 男
        for (int c = 3; c < 7; ++c) records.setCellText(i, c, std::to_string(300 - i));
        records.setCellText(i, 7, std::to_string(i % 4 + 1));
    }
    const auto report = qv::report::computeBalance(records, 4);
    const std::string title = qv::text::gbkToUtf8(qv::chart::title(report, 2));
    const auto [head, figures] = qv::chart::titleParts(report, 2);
    EXPECT_EQ(qv::text::gbkToUtf8(head), "各班指标分数三平均分");
    EXPECT_EQ(qv::text::gbkToUtf8(head + figures), title);
    EXPECT_EQ(title.rfind("各班指标分数三平均分（全体平均 ", 0), 0u) << title;
    const AxisRange a = qv::chart::meansAxis(report, 2);
    EXPECT_LE(a.low, report.overall.scores[2].mean);
    EXPECT_GE(a.high, report.overall.scores[2].mean);
    for (const auto& f : report.classes) {
        if (f.students == 0) continue;
        EXPECT_GE(f.scores[2].mean, a.low);
        EXPECT_LE(f.scores[2].mean, a.high);
    }
    EXPECT_GT(a.low, 0);  // means far from 0 and close together: not from 0
}
