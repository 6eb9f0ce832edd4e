#include "app/balance_view.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSplitter>
#include <QTableView>
#include <QVBoxLayout>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>

#include "app/balance_chart.h"
#include "app/balance_pdf.h"
#include "app/fonts.h"
#include "app/gbk_qstring.h"
#include "pdf/class_lists_pdf.h"
#include "report/report_outputs.h"
#include "text/texts.h"

namespace qv::app {

namespace {
constexpr int kDefaultScore = 2;  // 指标分数三, the key the division ranks by
}

void BalanceModel::setReport(const report::BalanceReport* report) {
    beginResetModel();
    rows_.clear();
    classRows_ = 0;
    if (report) {
        rows_ = report::balanceSheet(*report);
        // Titles, classes, cohort and spread; the students outside are shown apart.
        rows_.resize(report->classes.size() + 3);
        classRows_ = static_cast<int>(report->classes.size());
    }
    endResetModel();
}

int BalanceModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() || rows_.empty() ? 0 : static_cast<int>(rows_.size()) - 1;
}

int BalanceModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() || rows_.empty() ? 0 : static_cast<int>(rows_[0].size());
}

QVariant BalanceModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() + 1 >= static_cast<int>(rows_.size())) return {};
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

QVariant BalanceModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal || rows_.empty() ||
        section >= static_cast<int>(rows_[0].size()))
        return QAbstractTableModel::headerData(section, orientation, role);
    QString title = fromGbk(rows_[0][static_cast<std::size_t>(section)].display());
    // The score's name over its figure, so narrow columns show both whole.
    constexpr int kFirstScoreSection = 4;
    if (section >= kFirstScoreSection)
        title.insert(fromGbk(report::scoreName((section - kFirstScoreSection) / 4)).size(),
                     QLatin1Char('\n'));
    return title;
}

BalanceView::BalanceView(Session& session, Runner run, QWidget* parent)
    : QWidget(parent, Qt::Window), session_(session), run_(std::move(run)) {
    setWindowTitle(fromGbk(texts::report::balanceName));
    setFont(chineseFont(9));
    resize(1000, 720);

    note_ = new QLabel(this);
    note_->setObjectName(QStringLiteral("均衡报告说明"));
    workbookButton_ = new QPushButton(QStringLiteral("导出到EXCEL"), this);
    workbookButton_->setObjectName(QStringLiteral("均衡报告到EXCEL"));
    reportPdfButton_ = new QPushButton(QStringLiteral("报告存为PDF"), this);
    reportPdfButton_->setObjectName(QStringLiteral("均衡报告到PDF"));
    listsPdfButton_ = new QPushButton(QStringLiteral("班级名单存为PDF"), this);
    listsPdfButton_->setObjectName(QStringLiteral("班级名单到PDF"));

    model_ = new BalanceModel(this);
    table_ = new QTableView(this);
    table_->setObjectName(QStringLiteral("均衡报告表格"));
    table_->setModel(model_);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->verticalHeader()->setVisible(false);
    table_->verticalHeader()->setDefaultSectionSize(22);
    table_->horizontalHeader()->setDefaultSectionSize(70);
    table_->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    table_->setWordWrap(false);

    apart_ = new QLabel(this);
    apart_->setObjectName(QStringLiteral("班级以外的学生"));
    apart_->setWordWrap(true);
    apart_->setTextInteractionFlags(Qt::TextSelectableByMouse);

    scoreBox_ = new QComboBox(this);
    scoreBox_->setObjectName(QStringLiteral("图表分数"));
    for (int k = 0; k < report::kScoreCount; ++k) scoreBox_->addItem(fromGbk(report::scoreName(k)));
    scoreBox_->setCurrentIndex(kDefaultScore);

    chartView_ = new QChartView(new QChart, this);
    chartView_->setObjectName(QStringLiteral("均衡报告图表"));
    chartView_->setRenderHint(QPainter::Antialiasing);
    chartView_->setMinimumHeight(260);

    auto* top = new QHBoxLayout;
    top->addWidget(note_, 1);
    top->addWidget(workbookButton_);
    top->addWidget(reportPdfButton_);
    top->addWidget(listsPdfButton_);

    auto* chartBar = new QHBoxLayout;
    chartBar->addWidget(new QLabel(QStringLiteral("图表显示："), this));
    chartBar->addWidget(scoreBox_);
    chartBar->addStretch(1);

    auto* lower = new QWidget(this);
    auto* lowerLayout = new QVBoxLayout(lower);
    lowerLayout->setContentsMargins(0, 0, 0, 0);
    lowerLayout->addLayout(chartBar);
    lowerLayout->addWidget(chartView_, 1);

    auto* upper = new QWidget(this);
    auto* upperLayout = new QVBoxLayout(upper);
    upperLayout->setContentsMargins(0, 0, 0, 0);
    upperLayout->addWidget(table_, 1);
    upperLayout->addWidget(apart_);

    auto* split = new QSplitter(Qt::Vertical, this);
    split->addWidget(upper);
    split->addWidget(lower);
    split->setStretchFactor(0, 1);
    split->setStretchFactor(1, 1);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(split, 1);

    connect(scoreBox_, &QComboBox::currentIndexChanged, this, [this] { showChart(); });
    connect(workbookButton_, &QPushButton::clicked, this,
            [this] { run_([this] { saveWorkbook(); }); });
    connect(reportPdfButton_, &QPushButton::clicked, this,
            [this] { run_([this] { saveReportPdf(); }); });
    connect(listsPdfButton_, &QPushButton::clicked, this,
            [this] { run_([this] { saveClassListsPdf(); }); });
    refresh();
}

BalanceView::~BalanceView() {
    model_->setReport(nullptr);
}

QChart* BalanceView::chart() const {
    return chartView_->chart();
}

int BalanceView::score() const {
    return scoreBox_->currentIndex();
}

void BalanceView::setScore(int score) {
    scoreBox_->setCurrentIndex(score);
}

void BalanceView::refresh() {
    report_.reset();
    std::optional<MemoryGrid> records;
    if (session_.classCount >= 1) records = report::loadDivision(session_.paths.division());
    if (records) report_ = report::computeBalance(*records, session_.classCount);

    model_->setReport(report_ ? &*report_ : nullptr);
    for (QPushButton* b : {workbookButton_, reportPdfButton_, listsPdfButton_})
        b->setEnabled(report_.has_value());
    if (!report_) {
        note_->setText(session_.classCount < 1
                           ? QStringLiteral("还没有分班：分班以后，这里显示各班是否均衡。")
                           : fromGbk(texts::report::unreadable));
        apart_->hide();
    } else {
        note_->setText(QStringLiteral("%1个班，%2名学生。平均分和标准差按本班全部学生计算；"
                                      "最大差距是各班之间最大值与最小值之差。")
                           .arg(report_->classCount)
                           .arg(report_->overall.students));
        if (report_->apart.empty()) {
            apart_->hide();
        } else {
            QStringList names;
            for (const report::ApartStudent& a : report_->apart)
                names << QStringLiteral("%1 %2（%3班）")
                             .arg(fromGbk(a.cells[0]), fromGbk(a.cells[1]))
                             .arg(a.classNumber);
            apart_->setText(QStringLiteral("班级不在1至%1之间、未计入上表的学生（%2名）：%3")
                                .arg(report_->classCount)
                                .arg(report_->apart.size())
                                .arg(names.join(QStringLiteral("、"))));
            apart_->show();
        }
    }
    showChart();
}

void BalanceView::showChart() {
    QChart& chart = *chartView_->chart();
    if (!report_) {
        chart.removeAllSeries();
        for (QAbstractAxis* axis : chart.axes()) {
            chart.removeAxis(axis);
            delete axis;
        }
        chart.setTitle({});
        return;
    }
    drawClassMeans(chart, *report_, score());
}

void BalanceView::saveWorkbook() {
    if (report_) report::saveBalanceWorkbook(session_.ui.dialogs, *report_);
}

void BalanceView::saveReportPdf() {
    if (!report_) return;
    const int chosen = score();
    report::saveOutput(session_.ui.dialogs, report::kPdfFilter, ".pdf", report::kBalanceName,
                       [&](std::string& why) { return balancePdf(*report_, chosen, why); });
}

void BalanceView::saveClassListsPdf() {
    // The lists come from the division table at the moment of saving, as the class view's do.
    const auto lists = report::lastClassLists(session_);
    if (!lists) return;
    report::saveOutput(session_.ui.dialogs, report::kPdfFilter, ".pdf", report::kClassListsName,
                       [&](std::string& why) { return pdf::classListsPdf(*lists, why); });
}

}  // namespace qv::app
