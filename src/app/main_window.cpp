#include "app/main_window.h"

#include <QScrollBar>
#include <QWindow>
#include <utility>

#include "app/adjust_actions.h"
#include "app/fonts.h"
#include "app/gbk_qstring.h"
#include "startup/provision.h"
#include "tables/schema.h"

namespace qv::app {

namespace {

template <class W>
W* place(W* widget, const QString& name, int x, int y, int width, int height) {
    widget->setObjectName(name);
    widget->setGeometry(x, y, width, height);
    return widget;
}

// The columns of the division and class grids: every field of the student record.
std::vector<GridColumn> recordColumns() {
    static constexpr int kWidths[] = {50, 80, 40, 80, 80, 80, 40, 40};
    const auto& names = tables::recordFieldNames();
    std::vector<GridColumn> columns;
    for (std::size_t i = 0; i < names.size(); ++i) columns.push_back({names[i], kWidths[i]});
    return columns;
}

// The working grid holds the record without its class, in narrow columns; it is never shown.
std::vector<GridColumn> workingColumns() {
    const auto& names = tables::recordFieldNames();
    std::vector<GridColumn> columns;
    for (std::size_t i = 0; i + 1 < names.size(); ++i) columns.push_back({names[i], 50});
    return columns;
}

QLabel* transparentLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setAutoFillBackground(false);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return label;
}

}  // namespace

MainWindow::MainWindow(Options options, QWidget* parent)
    : QWidget(parent), commands_(std::move(options.commands)), layout_(options.layout) {
    setWindowTitle(QStringLiteral("Quorvel V1.1"));
    setFont(chineseFont(9));
    buildControls();

    if (options.dialogs == nullptr) ownDialogs_ = std::make_unique<QtDialogs>(this);
    Dialogs& dialogs = options.dialogs ? *options.dialogs : *ownDialogs_;
    classCountText_ = std::make_unique<LineEditText>(classCountBox_);
    viewClassText_ = std::make_unique<LineEditText>(viewClassBox_);
    viewClassLabelText_ = std::make_unique<LabelText>(viewClassLabel_);
    statusText_ = std::make_unique<LabelText>(status_);
    statisticsText_ = std::make_unique<MultiLineText>(statistics_);
    session_ = std::make_unique<Session>(
        MainControls{workingGrid_->grid(), divisionGrid_->grid(), classGrid_->grid(),
                     *statisticsText_, *statusText_, *classCountText_, *viewClassText_,
                     *viewClassLabelText_, dialogs},
        DataPaths{options.programDir, defaultPinsPath()});
    wireEvents();
    adjustActions_ = new AdjustActions(
        this, *session_, divisionGrid_, classGrid_,
        [this](const std::function<void()>& command) { runCommand(command); },
        [this] { afterDivision(); });

    // The created event: the data files exist before the user can click anything.
    startup::provision(options.programDir);

    // The design size is the outer size; where the window system knows its frame before the
    // window is shown, the client area gives way to it.
    move(kDesignPlace);
    QSize client = kDesignOuterSize;
    create();
    if (const QWindow* handle = windowHandle()) {
        const QMargins frame = handle->frameMargins();
        client -= QSize(frame.left() + frame.right(), frame.top() + frame.bottom());
    }
    resize(client);
}

MainWindow::~MainWindow() = default;

void MainWindow::buildControls() {
    importPicture_ =
        place(new PictureButton(QStringLiteral("导入学生数据"), PictureButton::Glyph::Import, this),
              QStringLiteral("图形按钮1"), 2, 1, 208, 75);
    dividePicture_ =
        place(new PictureButton(QStringLiteral("立即开始分班"), PictureButton::Glyph::Divide, this),
              QStringLiteral("图形按钮3"), 207, 1, 208, 75);
    viewPicture_ =
        place(new PictureButton(QStringLiteral("查看分班"), PictureButton::Glyph::View, this),
              QStringLiteral("图形按钮4"), 412, 1, 208, 75);
    exportPicture_ =
        place(new PictureButton(QStringLiteral("导出分班结果"), PictureButton::Glyph::Export, this),
              QStringLiteral("图形按钮5"), 617, 1, 208, 75);
    // Beside the four, in their style: the balance report, which opens a window of its own
    // and leaves the main window's controls as they are.
    reportPicture_ =
        place(new PictureButton(QStringLiteral("均衡报告"), PictureButton::Glyph::Report, this),
              QStringLiteral("图形按钮6"), 822, 1, 208, 75);

    divisionTitle_ = place(transparentLabel(QStringLiteral("总体分班详细信息表"), this),
                           QStringLiteral("透明标签3"), 8, 73, 176, 24);
    viewClassLabel_ = place(transparentLabel(QStringLiteral("查看( )班信息"), this),
                            QStringLiteral("透明标签5"), 526, 78, 80, 16);
    divisionGrid_ =
        place(new GridView(recordColumns(), this), QStringLiteral("超级列表框2"), -2, 92, 520, 400);
    classGrid_ = place(new GridView(recordColumns(), this), QStringLiteral("超级列表框3"), 516, 92,
                       520, 400);

    statistics_ = place(new QPlainTextEdit(this), QStringLiteral("编辑框3"), 0, 494, 1032, 118);
    statistics_->setReadOnly(true);
    // Fixed pitch with Chinese characters two Latin characters wide: the statistics lines
    // line up in columns as their spaces intend.
    statistics_->setFont(fixedPitchChineseFont(9));
    statistics_->setLineWrapMode(QPlainTextEdit::NoWrap);
    statistics_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    statistics_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);

    status_ = place(transparentLabel(QStringLiteral("欢迎使用自动分班程序！"), this),
                    QStringLiteral("透明标签4"), 8, 612, 1088, 16);

    // Never shown: they carry values between commands and hold the commands' entry points.
    workingGrid_ = place(new GridView(workingColumns(), this), QStringLiteral("超级列表框1"), -1,
                         93, 368, 328);
    classCountBox_ =
        place(new QLineEdit(QStringLiteral("2"), this), QStringLiteral("编辑框1"), 590, 16, 32, 24);
    QLabel* classCountLabel = place(transparentLabel(QStringLiteral("分成      个班"), this),
                                    QStringLiteral("透明标签1"), 559, 16, 105, 24);
    viewClassBox_ = place(new QLineEdit(this), QStringLiteral("编辑框2"), 379, 50, 33, 24);
    QLabel* viewClassCaption = place(transparentLabel(QStringLiteral("查看       班"), this),
                                     QStringLiteral("透明标签2"), 348, 51, 88, 24);
    exportAllButton_ = place(new QPushButton(QStringLiteral("全部班级到EXCEL"), this),
                             QStringLiteral("按钮2"), 1048, 18, 122, 30);
    exportClassButton_ = place(new QPushButton(QStringLiteral("查看班级到EXCEL"), this),
                               QStringLiteral("按钮1"), 1046, 58, 122, 30);
    importButton_ = place(new QPushButton(QStringLiteral("导入数据"), this), QStringLiteral("导入"),
                          1078, 95, 72, 30);
    divideButton_ = place(new QPushButton(QStringLiteral("分班"), this), QStringLiteral("分班"),
                          1083, 135, 65, 30);
    viewButton_ = place(new QPushButton(QStringLiteral("查看"), this), QStringLiteral("查看"), 1083,
                        173, 65, 30);
    QLabel* totalsLabel = place(transparentLabel(QStringLiteral("各班总信息"), this),
                                QStringLiteral("透明标签6"), 1058, 222, 105, 16);

    for (QWidget* hidden : std::initializer_list<QWidget*>{
             workingGrid_, classCountBox_, classCountLabel, viewClassBox_, viewClassCaption,
             exportAllButton_, exportClassButton_, importButton_, divideButton_, viewButton_,
             totalsLabel}) {
        hidden->setVisible(false);  // explicitly hidden: showing the window does not show it
    }

    QFont titleFont = chineseFont(10, true);
    divisionTitle_->setFont(titleFont);
}

void MainWindow::wireEvents() {
    connect(viewClassBox_, &QLineEdit::textChanged, this,
            [this] { updateClassViewLabel(*viewClassText_, *viewClassLabelText_); });

    connect(importButton_, &QPushButton::clicked, this, [this] {
        runCommand([this] {
            commands_.importRoster(*session_, [this] {
                if (showImportWindow) showImportWindow();
            });
        });
    });
    connect(divideButton_, &QPushButton::clicked, this, [this] {
        if (runCommand([this] { commands_.divide(*session_); })) afterDivision();
    });
    connect(viewButton_, &QPushButton::clicked, this,
            [this] { runCommand([this] { commands_.view(*session_); }); });
    connect(exportAllButton_, &QPushButton::clicked, this,
            [this] { runCommand([this] { commands_.exportDivisionGrid(*session_); }); });
    connect(exportClassButton_, &QPushButton::clicked, this,
            [this] { runCommand([this] { commands_.exportClassGrid(*session_); }); });

    // The picture buttons run the very handlers of the hidden buttons.
    connect(importPicture_, &QAbstractButton::clicked, importButton_, &QAbstractButton::click);
    connect(dividePicture_, &QAbstractButton::clicked, divideButton_, &QAbstractButton::click);
    connect(exportPicture_, &QAbstractButton::clicked, exportAllButton_, &QAbstractButton::click);
    connect(viewPicture_, &QAbstractButton::clicked, this,
            [this] { runCommand([this] { commands_.promptedView(*session_); }); });
    connect(reportPicture_, &QAbstractButton::clicked, this, [this] {
        runCommand([this] {
            BalanceView* view = balanceView();
            view->refresh();
            view->show();
            view->raise();
            view->activateWindow();
        });
    });

    for (GridView* view : {divisionGrid_, classGrid_}) {
        view->onHeaderClicked = [this, view](int32_t column) {
            runCommand(
                [this, view, column] { commands_.headerClicked(*session_, view->grid(), column); });
        };
    }
}

void MainWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (layout_) layout_->capture(this);
}

bool MainWindow::runCommand(const std::function<void()>& command) {
    const bool ran = session_->run(command);
    if (ran && ownDialogs_) ownDialogs_->restoreCursor();
    return ran;
}

BalanceView* MainWindow::balanceView() {
    if (!balanceView_)
        balanceView_ = new BalanceView(
            *session_, [this](const std::function<void()>& output) { runCommand(output); }, this);
    return balanceView_;
}

void MainWindow::afterDivision() {
    statistics_->moveCursor(QTextCursor::Start);
    statistics_->verticalScrollBar()->setValue(0);
    statistics_->horizontalScrollBar()->setValue(0);
    if (balanceView_) balanceView_->refresh();
}

}  // namespace qv::app
