/*
 * Draws titled tables onto A4 pages through a QPdfWriter and the one painter open on it. The
 * constructor fixes the page geometry and measures the row and title heights, and the rest works
 * from those. A caller begins a page, then passes the y that each draw call returns into the next,
 * so content runs down the page. Nothing here breaks pages by itself: the caller asks rowsPerPage
 * beforehand and begins each page in time. A page's foot is drawn when the next page begins or
 * when finish ends the document.
 */
#include "pdf/pdf_pages.h"

#include <QBuffer>
#include <QFontMetricsF>
#include <QPageSize>
#include <algorithm>

#include "text/codec.h"
#include "text/texts.h"

namespace qv::pdf {

namespace {

constexpr int kResolution = 254;  // dots per inch: one unit is 0.1 mm
constexpr qreal kMm = 10;
constexpr qreal kMargin = report::page::kMarginMm * kMm;
constexpr qreal kFoot = report::page::kFootMm * kMm;
using report::page::kBodyPoints;
using report::page::kTitlePoints;

// Horizontal flags only, since drawRow places the text vertically itself. Any value other than
// Right or Centre falls to the left.
Qt::Alignment alignOf(report::PrintColumn::Align a) {
    switch (a) {
        case report::PrintColumn::Align::Right:
            return Qt::AlignRight;
        case report::PrintColumn::Align::Centre:
            return Qt::AlignHCenter;
        default:
            return Qt::AlignLeft;
    }
}

}  // namespace

std::vector<Column> columnsOf(const std::vector<report::PrintColumn>& columns) {
    std::vector<Column> out;
    for (const report::PrintColumn& c : columns)
        out.push_back(
            {QString::fromStdU16String(text::gbkToUtf16(c.title)), c.weight, alignOf(c.align)});
    return out;
}

QFont printFont(qreal pointSize, bool bold) {
    QFont font;
    font.setFamilies({QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("Noto Sans CJK SC"),
                      QStringLiteral("Microsoft YaHei"), QStringLiteral("SimSun"),
                      QStringLiteral("NSimSun"), QStringLiteral("WenQuanYi Zen Hei"),
                      QStringLiteral("AR PL UMing CN")});
    // Used when none of the named families is installed: Qt then looks for some sans serif font.
    font.setStyleHint(QFont::SansSerif);
    font.setPointSizeF(pointSize);
    font.setBold(bold);
    return font;
}

Pages::Pages(QIODevice& out, QPageLayout::Orientation orientation, const QString& documentTitle,
             int totalPages)
    : writer_(std::make_unique<QPdfWriter>(&out)), totalPages_(totalPages) {
    writer_->setResolution(kResolution);
    writer_->setTitle(documentTitle);
    writer_->setCreator(QStringLiteral("Quorvel"));
    // The writer's own margins are zero, so the painter's origin is the corner of the sheet and
    // the margins in area_ are the only ones.
    writer_->setPageLayout(
        QPageLayout(QPageSize(QPageSize::A4), orientation, QMarginsF(0, 0, 0, 0)));
    const QSizeF size = writer_->pageLayout().fullRectPixels(kResolution).size();
    area_ =
        QRectF(kMargin, kMargin, size.width() - 2 * kMargin, size.height() - 2 * kMargin - kFoot);
    painter_.begin(writer_.get());
    painter_.setFont(printFont(kBodyPoints));
    // Measured against the writer, not the screen, so the heights come out in the units the pages
    // are drawn in.
    rowHeight_ = QFontMetricsF(painter_.font(), writer_.get()).height() * report::page::kRowSpacing;
    titleHeight_ = QFontMetricsF(printFont(kTitlePoints, true), writer_.get()).height() *
                   report::page::kTitleSpacing;
}

Pages::~Pages() {
    if (painter_.isActive()) painter_.end();
}

int Pages::rowsPerPage() const {
    // The title and the header row come off first and a partial row is dropped: room for 38.7 rows
    // gives 38. At least 1 is returned, however little room is left.
    return std::max(1, static_cast<int>((area_.height() - titleHeight_ - rowHeight_) / rowHeight_));
}

int Pages::rowsPerPage(QPageLayout::Orientation orientation) {
    // The page geometry alone is wanted; the writer still puts a header into its device. The
    // geometry does not depend on the device, so a buffer that would not open changes nothing
    // but a warning.
    QBuffer scratch;
    (void)scratch.open(QIODevice::WriteOnly);
    return Pages(scratch, orientation, {}, 0).rowsPerPage();
}

qreal Pages::beginPage() {
    if (begun_) {
        drawFoot();
        writer_->newPage();
    }
    begun_ = true;
    // Counted after the previous page's foot, which prints page_ as its own number. The first page
    // is 1.
    ++page_;
    return area_.top();
}

qreal Pages::drawTitle(qreal y, const QString& title) {
    painter_.save();
    painter_.setFont(printFont(kTitlePoints, true));
    painter_.drawText(QRectF(area_.left(), y, area_.width(), titleHeight_),
                      Qt::AlignLeft | Qt::AlignVCenter, title);
    painter_.restore();
    return y + titleHeight_;
}

// Columns share the width by weight, whatever the weights add up to: weights 1 and 3 over 1800
// units give 450 and 1350. A header takes its text from the columns and ignores `cells`; in other
// rows missing cells stay blank and surplus ones are not drawn.
qreal Pages::drawRow(qreal y, const std::vector<Column>& columns, const QStringList& cells,
                     bool header) {
    qreal weights = 0;
    for (const Column& c : columns) weights += c.weight;
    const qreal pad = report::page::kCellPadMm * kMm;
    painter_.save();
    if (header) {
        painter_.fillRect(QRectF(area_.left(), y, area_.width(), rowHeight_),
                          QColor(0xE6, 0xE6, 0xE6));
        QFont bold = painter_.font();
        bold.setBold(true);
        painter_.setFont(bold);
    }
    // Text placed on its baseline: laying each cell out in a rectangle costs several times as
    // much, and a class list has hundreds of thousands of cells.
    const QFontMetricsF metrics(painter_.font(), painter_.device());
    // Centres the text's height in the row: with a row of 60, a text height of 40 and an ascent of
    // 32, the baseline lies 10 + 32 = 42 below y.
    const qreal baseline = y + (rowHeight_ - metrics.height()) / 2 + metrics.ascent();
    qreal x = area_.left();
    for (std::size_t i = 0; i < columns.size(); ++i) {
        const qreal w = area_.width() * columns[i].weight / weights;
        const QString& text =
            header ? columns[i].title : (i < std::size_t(cells.size()) ? cells[int(i)] : QString());
        qreal at = x + pad;
        if (!(columns[i].align & Qt::AlignLeft)) {
            // The room left between the pads: a cell 400 wide with pads of 10 and text of 180
            // leaves 200, so right-aligned text moves by 200 and centred text by 100.
            const qreal free = w - 2 * pad - metrics.horizontalAdvance(text);
            at += (columns[i].align & Qt::AlignRight) ? free : free / 2;
        }
        painter_.drawText(QPointF(at, baseline), text);
        x += w;
    }
    painter_.setPen(QPen(QColor(0xA0, 0xA0, 0xA0), 0.2 * kMm));
    painter_.drawLine(QPointF(area_.left(), y + rowHeight_),
                      QPointF(area_.right(), y + rowHeight_));
    painter_.restore();
    return y + rowHeight_;
}

void Pages::drawFoot() {
    painter_.save();
    painter_.setFont(printFont(report::page::kFootPoints));
    painter_.drawText(
        QRectF(area_.left(), area_.bottom() + kFoot * 0.25, area_.width(), kFoot),
        Qt::AlignHCenter | Qt::AlignVCenter,
        QString::fromStdU16String(text::gbkToUtf16(report::pageFoot(page_, totalPages_))));
    painter_.restore();
}

bool Pages::finish() {
    // A document without any page still gets one blank page with its foot.
    if (!begun_) beginPage();
    drawFoot();
    return painter_.end();
}

}  // namespace qv::pdf
