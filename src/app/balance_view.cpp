/*
 * Shows the balance report of the last division in a window and saves it to files.
 * BalanceView::refresh() is the hub: it computes report_, hands it to BalanceModel for the table,
 * sets the buttons and notes, then lets fitTable() share out the height and showChart() draw. A
 * new size, score or chart mode goes back to showChart(), which reads its choice from the widgets
 * themselves. The save methods run on the GUI thread and report success through saved(); the class
 * lists alone are written on a pool thread while writeInBackground() keeps handling events.
 */
#include "app/balance_view.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFutureWatcher>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QStackedWidget>
#include <QTableView>
#include <QVBoxLayout>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtConcurrent/QtConcurrentRun>

#include "app/balance_chart.h"
#include "app/balance_pdf.h"
#include "app/fonts.h"
#include "app/gbk_qstring.h"
#include "forms/window_fit.h"
#include "pdf/class_lists_pdf.h"
#include "session/report_outputs.h"
#include "text/texts.h"

namespace qv::app {

namespace {
constexpr int kDefaultScore = 2;   // 指标分数三, the key the division ranks by
constexpr int kChartHeight = 300;  // the chart's room with its bar of choices

// The pages of a PDF: its page objects (the page tree is "/Type /Pages").
int pdfPages(const std::vector<uint8_t>& bytes) {
    // Searched as plain text in the raw bytes, so only page objects spelled exactly like this and
    // not packed into compressed streams are counted.
    static const std::string_view kPage = "/Type /Page";
    const std::string_view all(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    int pages = 0;
    // One "/Type /Pages" and three "/Type /Page" entries give four hits; the 's' after the first
    // drops it and leaves 3. Empty bytes give 0, which saved() takes as "no page count to show".
    for (std::size_t at = all.find(kPage); at != std::string_view::npos;
         at = all.find(kPage, at + kPage.size()))
        if (at + kPage.size() >= all.size() || all[at + kPage.size()] != 's') ++pages;
    return pages;
}

// The view takes ownership of the new chart, and the parent owns the view, so neither is deleted
// by hand.
QChartView* newChartView(QWidget* parent) {
    auto* view = new QChartView(new QChart, parent);
    view->setRenderHint(QPainter::Antialiasing);
    return view;
}
}  // namespace

// Everything changes between beginResetModel() and endResetModel(), so the table never sees new
// rows with an old count. The report pointer is used during the call only and is not kept.
void BalanceModel::setReport(const report::BalanceReport* report) {
    beginResetModel();
    rows_.clear();
    classRows_ = 0;
    if (report) {
        rows_ = report::balanceSheet(*report);
        // Titles, classes, cohort and spread; the students outside are shown apart.
        rows_.resize(report->classes.size() + 3);
        // With 10 classes rows_ holds 13 rows: the titles, 10 classes, the cohort and the spread.
        // In the model's numbering, which skips the titles, classes are rows 0 to 9, the cohort is
        // row 10 (classRows_) and the spread row 11.
        classRows_ = static_cast<int>(report->classes.size());
    }
    endResetModel();
}

// The title row is served by headerData() and not counted here. A valid parent gets 0 because the
// cells of a flat table have no children.
int BalanceModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() || rows_.empty() ? 0 : static_cast<int>(rows_.size()) - 1;
}

// The title row sets the width for the whole table; data() answers with nothing where a row holds
// fewer cells.
int BalanceModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() || rows_.empty() ? 0 : static_cast<int>(rows_[0].size());
}

QVariant BalanceModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() + 1 >= static_cast<int>(rows_.size())) return {};
    // Model row 0 is rows_[1], since rows_[0] holds the titles.
    const report::SheetRow& row = rows_[static_cast<std::size_t>(index.row()) + 1];
    if (index.column() >= static_cast<int>(row.size())) return {};
    const report::SheetCell& cell = row[static_cast<std::size_t>(index.column())];
    switch (role) {
        case Qt::DisplayRole:
            return fromGbk(cell.display());
        case Qt::TextAlignmentRole:
            return QVariant::fromValue(Qt::AlignVCenter |
                                       (index.column() == 0 ? Qt::AlignLeft : Qt::AlignRight));
        case Qt::FontRole:
            // Bold for both rows below the classes, the cohort and the spread.
            if (index.row() >= classRows_) return chineseFont(9, true);
            return {};
        case Qt::BackgroundRole:
            if (index.row() == classRows_ + 1) return QColor(0xFF, 0xF4, 0xD6);  // the spread
            if (index.row() == classRows_) return QColor(0xEE, 0xF3, 0xFA);      // the cohort
            return {};
        default:
            return {};
    }
}

// Only horizontal titles come from the sheet; other roles, the vertical header and sections past
// the last title get Qt's defaults.
QVariant BalanceModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal || rows_.empty() ||
        section >= static_cast<int>(rows_[0].size()))
        return QAbstractTableModel::headerData(section, orientation, role);
    QString title = fromGbk(rows_[0][static_cast<std::size_t>(section)].display());
    // The score's name over its figure, so narrow columns show both whole.
    constexpr int kFirstScoreSection = 4;
    // From section 4 on, each score has four columns: section 9 gives (9 - 4) / 4 = 1, the second
    // score. The break goes in after the name's length, so a title must begin with scoreName().
    // The length is taken after conversion, because in GBK a Chinese character is two bytes but
    // one QChar here.
    if (section >= kFirstScoreSection)
        title.insert(fromGbk(report::scoreName((section - kFirstScoreSection) / 4)).size(),
                     QLatin1Char('\n'));
    return title;
}

// Qt::Window makes this a window of its own even with a parent, which still owns it. The widgets
// are built first, the signals connected next, and refresh() comes last because it uses nearly all
// of them.
BalanceView::BalanceView(Session& session, Runner run, QWidget* parent)
    : QWidget(parent, Qt::Window), session_(session), run_(std::move(run)) {
    setWindowTitle(fromGbk(texts::report::balanceName));
    setFont(chineseFont(9));

    note_ = new QLabel(this);
    note_->setObjectName(QStringLiteral("balanceNote"));
    note_->setWordWrap(true);  // gives room to the progress while the class lists are written
    workbookButton_ = new QPushButton(fromGbk(texts::report::toWorkbook), this);
    workbookButton_->setObjectName(QStringLiteral("balanceToWorkbook"));
    reportPdfButton_ = new QPushButton(fromGbk(texts::report::reportToPdf), this);
    reportPdfButton_->setObjectName(QStringLiteral("balanceToPdf"));
    listsPdfButton_ = new QPushButton(fromGbk(texts::report::listsToPdf), this);
    listsPdfButton_->setObjectName(QStringLiteral("classListsToPdf"));

    // Shown while the class lists are written: the pages done of all.
    progressNote_ = new QLabel(fromGbk(texts::report::writingPdf), this);
    progressNote_->hide();
    progress_ = new QProgressBar(this);
    progress_->setObjectName(QStringLiteral("writingProgress"));
    progress_->setFormat(QStringLiteral("%v/%m"));
    progress_->setMinimumWidth(200);
    progress_->hide();
    // The default writer, replaced by setClassListsWriter(). Whatever stands here runs on the
    // writing thread, so it must not touch widgets.
    classListsWriter_ = [](const std::vector<report::ClassList>& lists, std::string& why,
                           const pdf::PageProgress& progress) {
        return pdf::classListsPdf(lists, why, progress);
    };

    model_ = new BalanceModel(this);
    table_ = new QTableView(this);
    table_->setObjectName(QStringLiteral("balanceTable"));
    table_->setModel(model_);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->verticalHeader()->setVisible(false);
    table_->verticalHeader()->setDefaultSectionSize(20);
    // The columns share the table's width, so every score is in sight without scrolling;
    // below their least width the table scrolls.
    table_->horizontalHeader()->setMinimumSectionSize(44);
    table_->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    table_->setWordWrap(false);

    apart_ = new QLabel(this);
    apart_->setObjectName(QStringLiteral("studentsOutside"));
    apart_->setWordWrap(true);
    apart_->setTextInteractionFlags(Qt::TextSelectableByMouse);

    scoreBox_ = new QComboBox(this);
    scoreBox_->setObjectName(QStringLiteral("chartScore"));
    // Filled in score order, because score() returns the box's index as the score number.
    for (int k = 0; k < report::kScoreCount; ++k) scoreBox_->addItem(fromGbk(report::scoreName(k)));
    // Set before the signal is connected below, so it draws no chart while the window is half
    // built.
    scoreBox_->setCurrentIndex(kDefaultScore);

    chartView_ = newChartView(this);
    chartView_->setObjectName(QStringLiteral("balanceChart"));
    chartView_->setMinimumHeight(200);
    smallChartsBox_ = new QCheckBox(fromGbk(texts::report::smallCharts), this);
    smallChartsBox_->setObjectName(QStringLiteral("smallCharts"));
    smallCharts_ = new QWidget(this);
    auto* smallGrid = new QGridLayout(smallCharts_);
    smallGrid->setContentsMargins(0, 0, 0, 0);
    for (int k = 0; k < report::kScoreCount; ++k) {
        smallViews_[k] = newChartView(smallCharts_);
        // Two charts to a row: score 3 goes to row 1, column 1.
        smallGrid->addWidget(smallViews_[k], k / 2, k % 2);
    }
    auto* charts = new QStackedWidget(this);
    charts->addWidget(chartView_);
    charts->addWidget(smallCharts_);

    auto* top = new QHBoxLayout;
    top->addWidget(note_, 1);
    top->addWidget(progressNote_);
    top->addWidget(progress_);
    top->addWidget(workbookButton_);
    top->addWidget(reportPdfButton_);
    top->addWidget(listsPdfButton_);

    auto* chartBar = new QHBoxLayout;
    chartBar->addWidget(new QLabel(fromGbk(texts::report::chartScore), this));
    chartBar->addWidget(scoreBox_);
    chartBar->addWidget(smallChartsBox_);
    chartBar->addStretch(1);

    auto* lower = new QWidget(this);
    auto* lowerLayout = new QVBoxLayout(lower);
    lowerLayout->setContentsMargins(0, 0, 0, 0);
    lowerLayout->addLayout(chartBar);
    lowerLayout->addWidget(charts, 1);

    auto* upper = new QWidget(this);
    auto* upperLayout = new QVBoxLayout(upper);
    upperLayout->setContentsMargins(0, 0, 0, 0);
    upperLayout->addWidget(table_, 1);
    upperLayout->addWidget(apart_);

    split_ = new QSplitter(Qt::Vertical, this);
    split_->addWidget(upper);
    split_->addWidget(lower);
    split_->setStretchFactor(0, 1);
    split_->setStretchFactor(1, 1);
    // Neither the table nor the chart can be dragged shut.
    split_->setChildrenCollapsible(false);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(split_, 1);

    connect(scoreBox_, &QComboBox::currentIndexChanged, this, [this] { showChart(); });
    // The stack is captured by value because it is no member; as a child of this window it lives
    // as long as the connection needs it. The page is switched before showChart() draws, and the
    // score box is disabled because the small charts show every score at once.
    connect(smallChartsBox_, &QCheckBox::toggled, this, [this, charts](bool shown) {
        charts->setCurrentWidget(shown ? smallCharts_ : static_cast<QWidget*>(chartView_));
        scoreBox_->setEnabled(!shown);
        showChart();
    });
    // The buttons go through run_ and so through the busy guard. The save methods do not take it
    // themselves, so a direct caller goes without it.
    connect(workbookButton_, &QPushButton::clicked, this,
            [this] { run_([this] { saveWorkbook(); }); });
    connect(reportPdfButton_, &QPushButton::clicked, this,
            [this] { run_([this] { saveReportPdf(); }); });
    connect(listsPdfButton_, &QPushButton::clicked, this,
            [this] { run_([this] { saveClassListsPdf(); }); });
    // Without a parent the primary screen is used; with no screen at all the window keeps its
    // default place.
    if (const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen())
        placeIn(screen->availableGeometry());
    refresh();
}

// The table and the model are children, deleted by the QWidget base only after report_ is gone, so
// the model is emptied while everything still exists.
BalanceView::~BalanceView() {
    model_->setReport(nullptr);
}

QChart* BalanceView::chart() const {
    return chartView_->chart();
}

int BalanceView::score() const {
    return scoreBox_->currentIndex();
}

// The redraw comes from the box's signal, so setting the score already chosen draws nothing.
void BalanceView::setScore(int score) {
    scoreBox_->setCurrentIndex(score);
}

void BalanceView::placeIn(const QRect& workArea) {
    // The frame around the client area: known once shown, else a usual title bar and border.
    const QRect frame = frameGeometry(), inner = geometry();
    // Before the window is shown, frameGeometry() equals geometry() and tells nothing about the
    // border.
    const bool known = isVisible() && frame != inner;
    const QMargins margins =
        known ? QMargins(inner.left() - frame.left(), inner.top() - frame.top(),
                         frame.right() - inner.right(), frame.bottom() - inner.bottom())
              : QMargins(1, 30, 1, 1);
    // The rectangle that comes back is taken as the outer one, frame included, while setGeometry()
    // wants the client area, so the margins come off. With the fallback margins, an outer 1000 x
    // 700 at (100, 50) becomes a client area of 998 x 669 at (101, 80).
    const layout::Rect r = layout::reportWindowPlace(
        {workArea.x(), workArea.y(), workArea.width(), workArea.height()}, 1.0);
    setGeometry(r.x + margins.left(), r.y + margins.top(),
                r.width - margins.left() - margins.right(),
                r.height - margins.top() - margins.bottom());
}

void BalanceView::setSmallCharts(bool shown) {
    smallChartsBox_->setChecked(shown);
}

// The score must be from 0 to kScoreCount - 1; it is not checked here.
QChart* BalanceView::smallChart(int score) const {
    return smallViews_[score]->chart();
}

// The table is fitted before the chart is drawn, so the new split is requested first.
void BalanceView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    fitTable();
    // The title's line break and the classes numbered depend on the chart's width.
    showChart();
}

void BalanceView::fitTable() {
    // The table gets the height of all its rows when the window has it (the cohort and the
    // spread rows in sight), the chart the rest, at least kChartHeight of it.
    const int total = split_->height();
    // The splitter may have no height yet, and then there is nothing to share out.
    if (total <= 0) return;
    const int rows = model_->rowCount();
    // The header, all rows at their default height, the frame and a few spare pixels. isVisible()
    // is false as long as the window itself is hidden, so the label under the table counts only
    // once it is really on screen.
    const int wanted = table_->horizontalHeader()->sizeHint().height() +
                       rows * table_->verticalHeader()->defaultSectionSize() +
                       2 * table_->frameWidth() + 4 +
                       (apart_->isVisible() ? apart_->sizeHint().height() + 6 : 0);
    // With 900 pixels and 500 wanted, the table gets 500 and the chart 400. With 600, the table is
    // held to 300 so the chart keeps its 300. With 360 the table still gets a third, 120, and the
    // chart 240. The inner max keeps the upper bound from falling below the lower one, which
    // std::clamp does not allow.
    const int upper = std::clamp(wanted, total / 3, std::max(total / 3, total - kChartHeight));
    split_->setSizes({upper, total - upper});
}

void BalanceView::saved(const std::filesystem::path& file, int pages) {
    const QString name = QString::fromStdWString(file.filename().wstring());
    savedNote_ = pages > 0 ? fromGbk(texts::report::savedPages).arg(name).arg(pages)
                           : fromGbk(texts::report::savedTo).arg(name);
    // Built from baseNote_ and not from the label's present text, so a second save replaces the
    // line of the first.
    note_->setText(baseNote_ + QLatin1Char('\n') + savedNote_);
    raise();
    activateWindow();
}

void BalanceView::refresh() {
    // Dropped first, so a division that is missing or cannot be read leaves no old figures behind.
    report_.reset();
    savedNote_.clear();
    std::optional<MemoryGrid> records;
    if (session_.classCount >= 1) records = report::loadDivision(session_.paths.division());
    if (records) {
        report_ = report::computeBalance(*records, session_.classCount);
        // Must run before the note is put together below, which reads report_->balancing.
        report::noteBalancing(*report_, *records, session_.paths.dir);
    }

    // Filled before the resize mode of column 0 is set, because that section has to exist; an
    // empty model has no sections and skips the step.
    model_->setReport(report_ ? &*report_ : nullptr);
    // The first column holds 最大差距 whole; the figures share the rest.
    if (model_->columnCount() > 0)
        table_->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    for (QPushButton* b : {workbookButton_, reportPdfButton_, listsPdfButton_})
        b->setEnabled(report_.has_value());
    // Two reasons for having no report: no classes yet, or classes but a division that could not
    // be loaded.
    if (!report_) {
        note_->setText(session_.classCount < 1 ? fromGbk(texts::report::windowNotDivided)
                                               : fromGbk(texts::report::unreadable));
        apart_->hide();
    } else {
        // mid(2) counts QChars after the conversion; in the GBK bytes the same prefix would be
        // four long.
        QString note = fromGbk(texts::report::windowNote)
                           .arg(report_->classCount)
                           .arg(report_->overall.students) +
                       fromGbk(texts::report::meansNote).mid(2);  // without its "注："
        if (report_->balancing)
            note += QLatin1Char('\n') + fromGbk(report::balancingLine(*report_));
        // Kept without any saved line, as the base saved() adds to.
        baseNote_ = note;
        note_->setText(note);
        if (report_->apart.empty()) {
            apart_->hide();
        } else {
            // One pass of arg() over the names: a name holding "%1" stays as it is.
            QStringList names;
            const QString student = fromGbk(texts::report::apartStudent);
            for (const report::ApartStudent& a : report_->apart)
                names << student.arg(fromGbk(a.cells[0]), fromGbk(a.cells[1]),
                                     QString::number(a.classNumber));
            apart_->setText(fromGbk(texts::report::apartBefore) +
                            QString::number(report_->classCount) +
                            fromGbk(texts::report::apartAfter) + fromGbk(texts::balance::colon) +
                            names.join(fromGbk(texts::balance::listSeparator)));
            apart_->show();
        }
    }
    // Comes after the rows are set and the label is shown or hidden, since both go into the height
    // wanted.
    fitTable();
    showChart();
}

// Draws only the view in sight; the other keeps its old picture until the check box switches to it
// and calls this again.
void BalanceView::showChart() {
    const bool small = smallChartsBox_->isChecked();
    for (int k = 0; k < report::kScoreCount; ++k) {
        QChart& chart = small ? *smallViews_[k]->chart() : *chartView_->chart();
        // In single mode each k refers to the same chart, and only the pass where k is the chosen
        // score draws it. In small mode each pass draws its own.
        if (report_ && (small || k == score())) {
            drawClassMeans(chart, *report_, small ? k : score());
        } else if (!report_) {
            chart.removeAllSeries();
            // removeAxis() gives the axis back to the caller, hence the delete. axes() returns a
            // list of its own, so removing inside the loop does not disturb it.
            for (QAbstractAxis* axis : chart.axes()) {
                chart.removeAxis(axis);
                delete axis;
            }
            chart.setTitle({});
        }
    }
}

void BalanceView::saveWorkbook() {
    if (!report_) return;
    // No file back means nothing was saved, and the note stays as it was. The 0 picks the text
    // without a page count.
    if (const auto file = report::saveBalanceWorkbook(session_, *report_)) saved(*file, 0);
}

void BalanceView::saveReportPdf() {
    if (!report_) return;
    // Read before saveOutput() is called, so the PDF shows the score that was chosen when saving
    // began.
    const int chosen = score();
    int pages = 0;
    const auto file = report::saveOutput(session_, report::kPdfFilter, ".pdf", report::kBalanceName,
                                         [&](std::string& why) {
                                             auto bytes = balancePdf(*report_, chosen, why);
                                             // Counted here because saveOutput() hands back only
                                             // the file; the count leaves the callback through the
                                             // captured pages.
                                             pages = pdfPages(bytes);
                                             return bytes;
                                         });
    if (file) saved(*file, pages);
}

void BalanceView::saveClassListsPdf() {
    // The lists come from the division table at the moment of saving, as the class view's do.
    auto lists = report::lastClassLists(session_);
    if (!lists) return;
    int pages = 0;
    const auto file = report::saveOutput(session_, report::kPdfFilter, ".pdf",
                                         report::kClassListsName, [&](std::string& why) {
                                             // Moves the lists out, so this callback is good for
                                             // one call only; a second would find them gone.
                                             auto bytes = writeInBackground(std::move(*lists), why);
                                             pages = pdfPages(bytes);
                                             return bytes;
                                         });
    if (file) saved(*file, pages);
}

// Looks like a plain call to the caller, returning only when the bytes are ready, but it handles
// events while it waits. Other slots, refresh() among them, can therefore run before it returns.
std::vector<uint8_t> BalanceView::writeInBackground(std::vector<report::ClassList> lists,
                                                    std::string& why) {
    // The task fills its own reason string and returns it with the bytes, so the two threads share
    // neither.
    struct Written {
        std::vector<uint8_t> bytes;
        std::string why;
    };
    writing_ = true;
    for (QPushButton* b : {workbookButton_, reportPdfButton_, listsPdfButton_})
        b->setEnabled(false);
    progress_->setRange(0, 0);  // moving until the first page is counted
    progress_->show();
    progressNote_->show();
    // The window answers while the lists are written: not the wait cursor.
    QApplication::changeOverrideCursor(QCursor(Qt::BusyCursor));

    // A local copy of the pointer lets the task capture the bar alone and not this window.
    QProgressBar* bar = progress_;
    // The writer is copied and the lists are moved into the task, so replacing classListsWriter_
    // meanwhile does not affect the run in progress.
    const QFuture<Written> future =
        QtConcurrent::run([writer = classListsWriter_, lists = std::move(lists), bar] {
            Written out;
            // Called on the writing thread, where widgets must not be touched. The queued call
            // carries copies of both numbers to the bar's own thread, where the event loop below
            // runs it.
            out.bytes = writer(lists, out.why, [bar](int done, int total) {
                QMetaObject::invokeMethod(
                    bar,
                    [bar, done, total] {
                        bar->setRange(0, total);
                        bar->setValue(done);
                    },
                    Qt::QueuedConnection);
            });
            return out;
        });
    // Posts an event when the writing ends, so the wait below wakes up.
    QFutureWatcher<Written> watcher;
    // Set before the first wait: if the writing ends between the isFinished() test and the wait,
    // the watcher's event is already there to end it.
    watcher.setFuture(future);
    // Events go on meanwhile (paint, the progress, clicks that the busy guard refuses). A
    // request to quit ends no loop here: the file is written first, then the program quits.
    while (!future.isFinished()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    // The task is finished, so this does not block.
    Written out = future.result();

    // No cursor is restored here, because changeOverrideCursor() replaced the top one of Qt's
    // stack and added none.
    progress_->hide();
    progressNote_->hide();
    // Asks report_ again and does not simply enable, since a refresh() during the wait may have
    // changed it.
    for (QPushButton* b : {workbookButton_, reportPdfButton_, listsPdfButton_})
        b->setEnabled(report_.has_value());
    writing_ = false;
    why = std::move(out.why);
    // A member of a local is not moved on return by itself; without the move all the bytes would
    // be copied.
    return std::move(out.bytes);
}

}  // namespace qv::app
