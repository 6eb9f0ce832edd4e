/*
 * Renders the balance report as a landscape PDF in memory and returns its bytes.
 * report::balanceReportPages() decides which rows of the sheet go on which page, and pdf::Pages
 * draws them from top to bottom; the chart follows on a page of its own. On failure the result is
 * empty and `why` holds the message; on success `why` is left untouched.
 */
#include "app/balance_pdf.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QGraphicsLayout>
#include <QGraphicsScene>
#include <QtCharts/QChart>

#include "app/balance_chart.h"
#include "app/gbk_qstring.h"
#include "pdf/pdf_pages.h"
#include "report/printed_pages.h"
#include "text/texts.h"

namespace qv::app {

std::vector<uint8_t> balancePdf(const report::BalanceReport& report, int score, std::string& why) {
    // The pages below refer to rows of this sheet by index, so both must come from the same
    // report.
    const std::vector<report::SheetRow> sheet = report::balanceSheet(report);
    const std::vector<pdf::Column> groups = pdf::columnsOf(report::balanceScoreColumns());
    const std::vector<pdf::Column> columns = pdf::columnsOf(report::balanceFigureColumns());
    const std::vector<pdf::Column> recordColumns = pdf::columnsOf(report::apartColumns());

    // Declared outside the block below so that it outlives the Pages object writing into it.
    QBuffer buffer;
    if (!buffer.open(QIODevice::WriteOnly)) {
        why = texts::report::pdfFailed;
        return {};
    }
    {
        // The rows are split for the same orientation the pages are made with; a different one
        // would give a row count that doesn't match the page height.
        const std::vector<report::ReportPage> layout =
            report::balanceReportPages(report, pdf::Pages::rowsPerPage(QPageLayout::Landscape));
        // The page count is given beforehand and includes the chart's page, which is begun after
        // the loop.
        pdf::Pages pages(buffer, QPageLayout::Landscape, fromGbk(texts::report::balanceName),
                         static_cast<int>(layout.size()));
        const auto cellsOf = [&](const report::SheetRow& row) {
            QStringList cells;
            for (const report::SheetCell& c : row) cells << fromGbk(c.display());
            return cells;
        };
        for (const report::ReportPage& page : layout) {
            if (page.kind == report::ReportPage::Kind::Chart) continue;  // last, below
            // Each drawing call returns the position below what it drew, and the next one starts
            // there.
            qreal y = pages.beginPage();
            y = pages.drawTitle(y, fromGbk(page.title));
            const bool figures = page.kind == report::ReportPage::Kind::Figures;
            // Pages of figures have a row of score groups above the column heads; the others have
            // the heads only.
            if (figures) y = pages.drawRow(y, groups, {}, true);
            const std::vector<pdf::Column>& header = figures ? columns : recordColumns;
            y = pages.drawRow(y, header, {}, true);
            // A page with first 20 and count 15 draws rows 20 to 34 of the sheet.
            for (std::size_t r = page.first; r < page.first + page.count; ++r)
                y = pages.drawRow(y, header, cellsOf(sheet[r]));
        }

        // The chart, drawn by the same code as on screen, scaled into the page as vectors.
        qreal y = pages.beginPage();
        // Takes the title from the last layout entry, so the chart must be the last page of the
        // layout.
        y = pages.drawTitle(y, fromGbk(layout.back().title));
        QGraphicsScene scene;
        auto* chart = new QChart;
        // The scene owns the chart from here on and deletes it at the end of the block.
        scene.addItem(chart);
        const QRectF area = pages.area();
        const QSizeF target(area.width(), area.bottom() - y);
        // The height follows the shape of the free area, so one scale fits both directions: a
        // target of 1000 by 600 gives 1100 by 660.
        const QSizeF logical(1100, 1100 * target.height() / target.width());
        // Must come before drawClassMeans(), which measures the title and the labels against this
        // size.
        chart->resize(logical);
        drawClassMeans(*chart, report, score);
        // A chart lays out its titles and labels on a posted request; off screen nothing
        // would deliver it before the drawing.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        // Carries out the layout at once, so that the positions are final when the scene is
        // rendered.
        if (chart->layout()) chart->layout()->activate();
        scene.setSceneRect(QRectF(QPointF(0, 0), logical));
        scene.render(&pages.painter(), QRectF(QPointF(area.left(), y), target),
                     QRectF(QPointF(0, 0), logical));
        // The document must be finished before its bytes are read; if that fails, what the buffer
        // holds is dropped.
        if (!pages.finish()) {
            why = texts::report::pdfFailed;
            return {};
        }
    }
    // By now the block has ended and Pages is gone, so nothing writes to the buffer while it's
    // copied.
    const QByteArray& bytes = buffer.data();
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

}  // namespace qv::app
