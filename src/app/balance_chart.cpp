/*
 * Fills an existing QChart with one bar for each class and a line at the cohort's mean. It first
 * empties the chart, then sets the title, the bars, both axes and the line, in an order that lets
 * each series attach to axes the chart already has. The breaking of the title and the spacing of
 * the class labels are measured against the chart's current size, so the caller should size the
 * chart first.
 */
#include "app/balance_chart.h"

#include <QFontMetrics>
#include <QtCharts/QBarSeries>
#include <QtCharts/QBarSet>
#include <QtCharts/QCategoryAxis>
#include <QtCharts/QLineSeries>
#include <QtCharts/QValueAxis>
#include <algorithm>

#include "app/fonts.h"
#include "app/gbk_qstring.h"
#include "forms/chart_description.h"
#include "text/texts.h"

namespace qv::app {

namespace {

QColor colour(chart::Colour c) {
    return QColor(c.r, c.g, c.b);
}

}  // namespace

QString classMeansTitle(const report::BalanceReport& report, int score) {
    return fromGbk(chart::title(report, score));
}

void drawClassMeans(QChart& chart, const report::BalanceReport& report, int score) {
    chart.removeAllSeries();
    for (QAbstractAxis* axis : chart.axes()) {
        // removeAxis() hands the axis back to the caller, so it has to be deleted here or each
        // redraw would leak two. axes() returned a list of its own, which the removal doesn't
        // disturb.
        chart.removeAxis(axis);
        delete axis;
    }
    // A title wider than the chart breaks before its figures instead of losing them.
    const auto [head, figures] = chart::titleParts(report, score);
    const QFont titleFont = chineseFont(11, true);
    const QString whole = fromGbk(head + figures);
    // Twenty units are kept free at the sides: on a chart 600 wide the title must be narrower than
    // 580. A chart without a width yet counts as wide enough.
    const bool fits =
        QFontMetrics(titleFont).horizontalAdvance(whole) < chart.size().width() - 20 ||
        chart.size().width() <= 0;
    chart.setTitle(fits ? whole : fromGbk(head) + QStringLiteral("<br>") + fromGbk(figures));
    chart.setTitleFont(titleFont);
    chart.legend()->setFont(chineseFont(9));
    chart.legend()->setAlignment(Qt::AlignBottom);
    // Without animation the bars have their full height at the first paint, which a single
    // off-screen rendering needs.
    chart.setAnimationOptions(QChart::NoAnimation);

    const auto k = static_cast<std::size_t>(score);
    auto* means = new QBarSet(fromGbk(texts::report::classMeans));
    means->setColor(colour(chart::kBar));
    means->setBorderColor(colour(chart::kBarBorder));
    // An empty class still adds a value, so that bar i stays with report.classes[i].
    for (const report::ClassFigures& f : report.classes)
        *means << (f.students > 0 ? f.scores[k].mean : 0);
    const int n = static_cast<int>(report.classes.size());
    auto* bars = new QBarSeries;
    bars->append(means);
    bars->setBarWidth(0.7);
    chart.addSeries(bars);

    // The class numbers under their bars, every k-th when they would run into each other.
    const QFont labelFont = chineseFont(9);
    // Before the first layout the plot area has no width; it's then estimated from the chart's,
    // less 90 for the surroundings: 1100 gives 1010.
    const double plotWidth = chart.plotArea().width() > 0
                                 ? chart.plotArea().width()
                                 : std::max(1.0, chart.size().width() - 90);
    // The room for one class is compared with the width of the number n: 1010 over 50 classes
    // leaves 20.2 each. Without classes the division is skipped.
    const int every = chart::labelEvery(
        n > 0 ? plotWidth / n : 0, QFontMetrics(labelFont).horizontalAdvance(QString::number(n)));
    auto* x = new QCategoryAxis;
    x->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    // Bars are centred on 0 .. n - 1, so half a unit is added at each end: four classes span -0.5
    // to 3.5.
    x->setRange(-0.5, std::max(0, n) - 0.5);
    x->setLabelsFont(labelFont);
    // The position is the index i but the text is the class's own number, so the two may differ.
    for (int i = 0; i < n; ++i)
        if (chart::labelled(i, every))
            x->append(QString::number(report.classes[static_cast<std::size_t>(i)].classNumber), i);
    x->setGridLineVisible(false);
    x->setTitleText(every > 1 ? fromGbk(texts::report::classAxisAll).arg(n)
                              : fromGbk(texts::fields::classNumber));
    x->setTitleFont(chineseFont(9));

    const chart::AxisRange range = chart::meansAxis(report, score);
    auto* y = new QValueAxis;
    y->setTitleText(fromGbk(texts::report::mean));
    y->setTitleFont(chineseFont(9));
    y->setRange(range.low, range.high);
    // Ticks stand at both ends, hence the + 1: 60 to 80 in steps of 5 has 5 ticks. Rounding keeps
    // a quotient such as 3.9999 from losing one.
    y->setTickCount(static_cast<int>(std::lround((range.high - range.low) / range.step)) + 1);
    y->setLabelFormat(QStringLiteral("%.") + QString::number(range.decimals) + QLatin1Char('f'));
    y->setGridLineColor(colour(chart::kGridLine));
    // The axes must belong to the chart before a series can be attached to them.
    chart.addAxis(x, Qt::AlignBottom);
    chart.addAxis(y, Qt::AlignLeft);
    bars->attachAxis(x);
    bars->attachAxis(y);

    if (report.overall.students > 0 && n > 0) {
        // Class i sits at x = i; the line spans the whole row of bars.
        const double mean = report.overall.scores[k].mean;
        auto* line = new QLineSeries;
        line->setName(fromGbk(texts::report::cohortMean).arg(mean, 0, 'f', 2));
        line->append(-0.5, mean);
        line->append(n - 0.5, mean);
        line->setPen(QPen(colour(chart::kMeanLine), 2.5));
        // The chart takes the line over. It's attached to the same two axes as the bars, so that
        // its height can be compared with theirs.
        chart.addSeries(line);
        line->attachAxis(x);
        line->attachAxis(y);
    }
}

}  // namespace qv::app
