// The balance report window (均衡报告): a table of every class's figures with the cohort and
// the spread at the bottom, the students outside the classes, a bar chart of the class means
// of a chosen score, and the outputs: the report as a workbook or PDF, the class lists as PDF.
#pragma once

#include <QAbstractTableModel>
#include <QRect>
#include <QWidget>
#include <filesystem>
#include <functional>
#include <optional>

#include "pdf/class_lists_pdf.h"
#include "report/balance.h"
#include "report/class_lists.h"
#include "session/session.h"

class QChart;
class QChartView;
class QCheckBox;
class QComboBox;
class QSplitter;
class QLabel;
class QProgressBar;
class QPushButton;
class QTableView;

namespace qv::app {

// The figures table: one row per class, then 全体 and 最大差距.
class BalanceModel : public QAbstractTableModel {
    Q_OBJECT
  public:
    using QAbstractTableModel::QAbstractTableModel;
    void setReport(const report::BalanceReport* report);  // null: no rows

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

  private:
    std::vector<report::SheetRow> rows_;  // the sheet's titles and figure rows
    int classRows_ = 0;
};

class BalanceView : public QWidget {
    Q_OBJECT
  public:
    // Runs an output through the main window's busy guard.
    using Runner = std::function<void(const std::function<void()>&)>;

    BalanceView(Session& session, Runner run, QWidget* parent = nullptr);
    ~BalanceView() override;

    // Reads the last division again and shows it. The main window calls it after every
    // division; whoever changes a division calls it afterwards.
    void refresh();

    // The score whose class means the chart shows: 0 .. 3 (指标分数一 .. 总分).
    int score() const;
    void setScore(int score);

    // Sizes and places the window inside `workArea` (a screen's available geometry): the size
    // its table and chart want, at most the work area, in its middle.
    void placeIn(const QRect& workArea);

    // Instead of the chart of one score, one small chart for each of the four.
    void setSmallCharts(bool shown);
    QChart* smallChart(int score) const;

    const std::optional<report::BalanceReport>& report() const { return report_; }
    BalanceModel* model() const { return model_; }
    QChart* chart() const;
    QLabel* note() const { return note_; }
    QLabel* apartNote() const { return apart_; }

    // The outputs, each through a save dialog.
    void saveWorkbook();
    void saveReportPdf();
    // The class lists are written on a thread of their own (a district's thousands of pages
    // take seconds): meanwhile the window repaints and shows the pages done, the busy guard
    // stays held, and a request to quit waits until the file is in place.
    void saveClassListsPdf();

    // What writes the class lists' bytes (on the writing thread); pdf::classListsPdf unless
    // replaced.
    using ClassListsWriter = std::function<std::vector<uint8_t>(
        const std::vector<report::ClassList>&, std::string& why, const pdf::PageProgress&)>;
    void setClassListsWriter(ClassListsWriter writer) { classListsWriter_ = std::move(writer); }
    // True while the class lists are being written.
    bool writing() const { return writing_; }
    QProgressBar* progressBar() const { return progress_; }

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    void showChart();
    void fitTable();
    // After an output was written: the note says where (and how many pages), the window
    // stays in front.
    void saved(const std::filesystem::path& file, int pages);
    std::vector<uint8_t> writeInBackground(std::vector<report::ClassList> lists, std::string& why);

    Session& session_;
    Runner run_;
    std::optional<report::BalanceReport> report_;
    BalanceModel* model_ = nullptr;
    QTableView* table_ = nullptr;
    QLabel* note_ = nullptr;
    QLabel* apart_ = nullptr;
    QComboBox* scoreBox_ = nullptr;
    QChartView* chartView_ = nullptr;
    QCheckBox* smallChartsBox_ = nullptr;
    QWidget* smallCharts_ = nullptr;
    QChartView* smallViews_[report::kScoreCount] = {};
    QSplitter* split_ = nullptr;
    QString baseNote_;   // what the table shows
    QString savedNote_;  // the last output written, below the window's note
    QPushButton* workbookButton_ = nullptr;
    QPushButton* reportPdfButton_ = nullptr;
    QPushButton* listsPdfButton_ = nullptr;
    QLabel* progressNote_ = nullptr;  // 正在生成PDF文件… beside the progress bar
    QProgressBar* progress_ = nullptr;
    ClassListsWriter classListsWriter_;
    bool writing_ = false;
};

}  // namespace qv::app
