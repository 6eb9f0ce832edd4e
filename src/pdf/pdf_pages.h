// A4 pages of titled tables written through Qt's PDF writer, with the page number at the foot
// of every page. The fonts are embedded, so Chinese text shows and can be copied anywhere.
#pragma once

#include <QFont>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

#include "report/printed_pages.h"

class QIODevice;

namespace qv::pdf {

// Families that carry Chinese characters on the systems the program runs on, best first.
QFont printFont(qreal pointSize, bool bold = false);

struct Column {
    QString title;
    qreal weight = 1;  // share of the table's width
    Qt::Alignment align = Qt::AlignLeft;
};

// The shared columns of the printed pages as the PDF pages draw them.
std::vector<Column> columnsOf(const std::vector<report::PrintColumn>& columns);

class Pages {
  public:
    // `totalPages` is what the page foot counts up to ("第 n 页，共 m 页").
    Pages(QIODevice& out, QPageLayout::Orientation orientation, const QString& documentTitle,
          int totalPages);
    ~Pages();

    QPainter& painter() { return painter_; }
    // Where the page's content goes, in the painter's coordinates (0.1 mm).
    QRectF area() const { return area_; }
    qreal rowHeight() const { return rowHeight_; }
    qreal titleHeight() const { return titleHeight_; }
    // Rows of a table under its header row that fit below a title on one page.
    int rowsPerPage() const;
    // The same, known before any page is written (measured on pages nobody keeps).
    static int rowsPerPage(QPageLayout::Orientation orientation);

    // Starts a page (the first call uses the writer's first page) and returns the top of its
    // area.
    qreal beginPage();
    qreal drawTitle(qreal y, const QString& title);
    // A row of cells across the area's width; the header row is bold on a grey band.
    qreal drawRow(qreal y, const std::vector<Column>& columns, const QStringList& cells,
                  bool header = false);
    // False when the writer could not write (the device failed).
    bool finish();

  private:
    void drawFoot();

    std::unique_ptr<QPdfWriter> writer_;
    QPainter painter_;
    QRectF area_;
    qreal rowHeight_ = 0;
    qreal titleHeight_ = 0;
    int page_ = 0;
    int totalPages_ = 0;
    bool begun_ = false;
};

}  // namespace qv::pdf
