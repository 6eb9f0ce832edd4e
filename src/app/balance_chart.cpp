#include "app/balance_chart.h"

#include <QtCharts/QBarCategoryAxis>
#include <QtCharts/QBarSeries>
#include <QtCharts/QBarSet>
#include <QtCharts/QLineSeries>
#include <QtCharts/QValueAxis>
#include <algorithm>

#include "app/fonts.h"
#include "app/gbk_qstring.h"
#include "text/texts.h"

namespace qv::app {

namespace {
// Above this many classes the class numbers under the bars would run into each other.
constexpr int kMostLabelledClasses = 40;
}  // namespace

QString classMeansTitle(const report::BalanceReport& report, int score) {
    const QString name = fromGbk(report::scoreName(score));
    if (report.overall.students == 0) return fromGbk(texts::report::chartTitle).arg(name);
    const QString mean = QString::number(report.overall.scores[score].mean, 'f', 2);
    if (const auto& spread = report.spread.mean[score])
        return fromGbk(texts::report::chartTitleWithSpread)
            .arg(name, mean, QString::number(*spread, 'f', 2));
    return fromGbk(texts::report::chartTitleWithMean).arg(name, mean);
}

void drawClassMeans(QChart& chart, const report::BalanceReport& report, int score) {
    chart.removeAllSeries();
    for (QAbstractAxis* axis : chart.axes()) {
        chart.removeAxis(axis);
        delete axis;
    }
    chart.setTitle(classMeansTitle(report, score));
    chart.setTitleFont(chineseFont(11, true));
    chart.legend()->setFont(chineseFont(9));
    chart.legend()->setAlignment(Qt::AlignBottom);
    chart.setAnimationOptions(QChart::NoAnimation);

    auto* means = new QBarSet(fromGbk(texts::report::classMeans));
    means->setColor(QColor(0x57, 0x96, 0xE2));
    means->setBorderColor(QColor(0x2C, 0x63, 0xB8));
    QStringList classes;
    double highest = 0;
    for (const report::ClassFigures& f : report.classes) {
        const double mean = f.students > 0 ? f.scores[score].mean : 0;
        *means << mean;
        highest = std::max(highest, mean);
        classes << QString::number(f.classNumber);
    }
    auto* bars = new QBarSeries;
    bars->append(means);
    bars->setBarWidth(0.7);
    chart.addSeries(bars);

    auto* x = new QBarCategoryAxis;
    x->append(classes);
    x->setTitleText(fromGbk(texts::fields::classNumber));
    x->setTitleFont(chineseFont(9));
    if (classes.size() > kMostLabelledClasses) {
        x->setLabelsVisible(false);
        x->setTitleText(fromGbk(texts::report::classAxisAll).arg(classes.size()));
    }
    auto* y = new QValueAxis;
    y->setTitleText(fromGbk(texts::report::mean));
    y->setTitleFont(chineseFont(9));
    y->setRange(0, highest > 0 ? highest * 1.1 : 1);
    y->applyNiceNumbers();
    y->setLabelFormat(QStringLiteral("%.0f"));
    chart.addAxis(x, Qt::AlignBottom);
    chart.addAxis(y, Qt::AlignLeft);
    bars->attachAxis(x);
    bars->attachAxis(y);

    if (report.overall.students > 0 && !classes.isEmpty()) {
        // Category i sits at x = i; the line spans the whole row of bars.
        const double mean = report.overall.scores[score].mean;
        auto* line = new QLineSeries;
        line->setName(fromGbk(texts::report::cohortMean).arg(mean, 0, 'f', 2));
        line->append(-0.5, mean);
        line->append(classes.size() - 0.5, mean);
        line->setPen(QPen(QColor(0xD0, 0x3A, 0x2F), 2.5));
        chart.addSeries(line);
        line->attachAxis(x);
        line->attachAxis(y);
    }
}

}  // namespace qv::app
