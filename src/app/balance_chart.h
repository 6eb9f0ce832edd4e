// The bar chart of the class means of one score, with the cohort's mean as a line across it.
#pragma once

#include <QtCharts/QChart>

#include "report/balance.h"

namespace qv::app {

// Replaces what `chart` shows by the means of score `score` (0 .. 3: 指标分数一 .. 总分) of
// every class of `report`. An empty class has a bar of height 0.
void drawClassMeans(QChart& chart, const report::BalanceReport& report, int score);

// The chart's title for that score: the score's name, the cohort's mean and the spread.
QString classMeansTitle(const report::BalanceReport& report, int score);

}  // namespace qv::app
