#include "app/balance_pdf.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QGraphicsLayout>
#include <QGraphicsScene>
#include <QtCharts/QChart>
#include <algorithm>

#include "app/balance_chart.h"
#include "app/gbk_qstring.h"
#include "pdf/pdf_pages.h"
#include "text/texts.h"

namespace qv::app {

namespace {

constexpr int kFigureColumns = 4;  // 班级, 人数, 男生, 女生 before the scores

int pagesFor(int rows, int perPage) {
    return std::max(1, (rows + perPage - 1) / perPage);
}

}  // namespace

std::vector<uint8_t> balancePdf(const report::BalanceReport& report, int score, std::string& why) {
    const std::vector<report::SheetRow> sheet = report::balanceSheet(report);
    // The sheet's rows: titles, the classes, the cohort, the spread; then, when students lie
    // outside the classes, an empty row, their title, the record titles and their rows.
    const int figureRows = static_cast<int>(report.classes.size()) + 2;
    const int apartRows = static_cast<int>(report.apart.size());

    // Two header rows: the score names over their four figures.
    std::vector<pdf::Column> groups, columns;
    for (int c = 0; c < kFigureColumns; ++c) {
        groups.push_back({QString(), 1, Qt::AlignLeft});
        columns.push_back({fromGbk(sheet[0][c].display()), 1, Qt::AlignRight});
    }
    groups[0].weight = columns[0].weight = 1.6;  // 最大差距
    columns[0].align = Qt::AlignLeft;
    for (int k = 0; k < report::kScoreCount; ++k) {
        groups.push_back({fromGbk(report::scoreName(k)), 4 * 1.15, Qt::AlignHCenter});
        for (std::string_view t : {texts::report::mean, texts::report::deviation,
                                   texts::report::lowest, texts::report::highest})
            columns.push_back({fromGbk(t), 1.15, Qt::AlignRight});
    }
    const bool hasApart = apartRows > 0;
    std::vector<pdf::Column> recordColumns;
    if (hasApart)
        for (const report::SheetCell& title : sheet[static_cast<std::size_t>(figureRows) + 3])
            recordColumns.push_back({fromGbk(title.display()), 1, Qt::AlignLeft});

    QBuffer buffer;
    if (!buffer.open(QIODevice::WriteOnly)) {
        why = texts::report::pdfFailed;
        return {};
    }
    {
        const int perPage = std::max(1, pdf::Pages::rowsPerPage(QPageLayout::Landscape) - 1);
        const int total =
            pagesFor(figureRows, perPage) + (hasApart ? pagesFor(apartRows, perPage) : 0) + 1;
        pdf::Pages pages(buffer, QPageLayout::Landscape, fromGbk(texts::report::balanceName),
                         total);
        const QString title = fromGbk(texts::report::pdfTitle)
                                  .arg(report.classCount)
                                  .arg(report.overall.students + apartRows);

        const auto cellsOf = [&](const report::SheetRow& row) {
            QStringList cells;
            for (const report::SheetCell& c : row) cells << fromGbk(c.display());
            return cells;
        };
        for (int first = 1; first <= figureRows; first += perPage) {
            qreal y = pages.beginPage();
            y = pages.drawTitle(y, first == 1 ? title : title + fromGbk(texts::report::continued));
            y = pages.drawRow(y, groups, {}, true);
            y = pages.drawRow(y, columns, {}, true);
            for (int r = first; r < first + perPage && r <= figureRows; ++r)
                y = pages.drawRow(y, columns, cellsOf(sheet[r]));
        }
        if (hasApart) {
            const int from = figureRows + 4;
            for (int first = 0; first < apartRows; first += perPage) {
                qreal y = pages.beginPage();
                y = pages.drawTitle(y, fromGbk(sheet[figureRows + 2][0].display()));
                y = pages.drawRow(y, recordColumns, {}, true);
                for (int r = first; r < first + perPage && r < apartRows; ++r)
                    y = pages.drawRow(y, recordColumns, cellsOf(sheet[from + r]));
            }
        }

        // The chart, drawn by the same code as on screen, scaled into the page as vectors.
        qreal y = pages.beginPage();
        y = pages.drawTitle(y, title);
        QGraphicsScene scene;
        auto* chart = new QChart;
        scene.addItem(chart);
        const QRectF area = pages.area();
        const QSizeF target(area.width(), area.bottom() - y);
        const QSizeF logical(1100, 1100 * target.height() / target.width());
        chart->resize(logical);
        drawClassMeans(*chart, report, score);
        // A chart lays out its titles and labels on a posted request; off screen nothing
        // would deliver it before the drawing.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        if (chart->layout()) chart->layout()->activate();
        scene.setSceneRect(QRectF(QPointF(0, 0), logical));
        scene.render(&pages.painter(), QRectF(QPointF(area.left(), y), target),
                     QRectF(QPointF(0, 0), logical));
        if (!pages.finish()) {
            why = texts::report::pdfFailed;
            return {};
        }
    }
    const QByteArray& bytes = buffer.data();
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

}  // namespace qv::app
