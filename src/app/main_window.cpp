#include "app/main_window.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QScrollBar>
#include <QWindow>
#include <utility>

#include "app/adjust_actions.h"
#include "app/fonts.h"
#include "app/gbk_qstring.h"
#include "app/import_dialog.h"
#include "forms/actions.h"
#include "forms/control_table.h"
#include "startup/provision.h"
#include "tables/schema.h"
#include "text/texts.h"

namespace qv::app {

namespace {

// Sets a control up as its row of the control table has it: object name, design place and
// whether it is ever shown (hidden explicitly, so showing the window does not show it).
template <class W>
W* place(W* widget, const ui::Control& row) {
    widget->setObjectName(fromGbk(row.objectName));
    widget->setGeometry(row.place.x, row.place.y, row.place.width, row.place.height);
    if (!row.visible) widget->setVisible(false);
    return widget;
}

QString textOf(const ui::Control& row) {
    return fromGbk(row.text);
}

// The columns of the division and class grids: every field of the student record.
std::vector<GridColumn> recordColumns() {
    const auto& names = tables::recordFieldNames();
    std::vector<GridColumn> columns;
    for (std::size_t i = 0; i < names.size(); ++i)
        columns.push_back({names[i], ui::main_window::recordColumnWidths[i]});
    return columns;
}

// The working grid holds the record without its class, in narrow columns; it is never shown.
std::vector<GridColumn> workingColumns() {
    const auto& names = tables::recordFieldNames();
    std::vector<GridColumn> columns;
    for (std::size_t i = 0; i + 1 < names.size(); ++i)
        columns.push_back({names[i], ui::main_window::workingColumnWidth});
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
    classViewLabelText_ = std::make_unique<LabelText>(classViewLabel_);
    statusText_ = std::make_unique<LabelText>(statusLine_);
    statisticsText_ = std::make_unique<MultiLineText>(statistics_);
    session_ = std::make_unique<Session>(
        MainControls{workingGrid_->grid(), divisionGrid_->grid(), classGrid_->grid(),
                     *statisticsText_, *statusText_, *classCountText_, *viewClassText_,
                     *classViewLabelText_, dialogs},
        DataPaths{options.programDir, defaultPinsPath()});
    session_->rememberFolders = true;
    setAcceptDrops(true);
    wireEvents();
    adjustActions_ = new AdjustActions(
        this, *session_, divisionGrid_, classGrid_,
        [this](const std::function<void()>& command) { runCommand(command); },
        [this] { afterDivision(); });
    wireActions();

    // The created event: the data files exist before the user can click anything, and the
    // window shows the last division, to go on where the user left off.
    startup::provision(options.programDir);
    if (commands::resumeLastDivision(*session_)) afterDivision();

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
    namespace rows = ui::main_window;
    const auto picture = [this](const ui::Control& row) {
        return place(new PictureButton(textOf(row), rows::glyphOf(row), this), row);
    };
    const auto label = [this](const ui::Control& row) {
        return place(transparentLabel(textOf(row), this), row);
    };
    const auto button = [this](const ui::Control& row) {
        return place(new QPushButton(textOf(row), this), row);
    };

    importPicture_ = picture(rows::importPicture);
    dividePicture_ = picture(rows::dividePicture);
    viewPicture_ = picture(rows::viewPicture);
    exportPicture_ = picture(rows::exportPicture);
    reportPicture_ = picture(rows::reportPicture);
    divisionTitle_ = label(rows::divisionTitle);
    classViewLabel_ = label(rows::classViewLabel);
    divisionGrid_ = place(new GridView(recordColumns(), this), rows::divisionGrid);
    classGrid_ = place(new GridView(recordColumns(), this), rows::classGrid);

    statistics_ = place(new QPlainTextEdit(textOf(rows::statistics), this), rows::statistics);
    statistics_->setReadOnly(true);
    // Fixed pitch with Chinese characters two Latin characters wide: the statistics lines
    // line up in columns as their spaces intend.
    statistics_->setFont(fixedPitchChineseFont(9));
    statistics_->setLineWrapMode(QPlainTextEdit::NoWrap);
    statistics_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    statistics_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Reached by Tab and left by it; its text can be selected from the keyboard and copied.
    statistics_->setTabChangesFocus(true);
    statistics_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);

    statusLine_ = label(rows::statusLine);

    // Never shown: they carry values between commands and hold the commands' entry points.
    workingGrid_ = place(new GridView(workingColumns(), this), rows::hiddenWorkingGrid);
    classCountBox_ =
        place(new QLineEdit(textOf(rows::hiddenClassCountBox), this), rows::hiddenClassCountBox);
    label(rows::hiddenClassCountCaption);
    viewClassBox_ =
        place(new QLineEdit(textOf(rows::hiddenViewClassBox), this), rows::hiddenViewClassBox);
    label(rows::hiddenViewClassCaption);
    exportAllButton_ = button(rows::hiddenExportAllButton);
    exportClassButton_ = button(rows::hiddenExportClassButton);
    importButton_ = button(rows::hiddenImportButton);
    divideButton_ = button(rows::hiddenDivideButton);
    viewButton_ = button(rows::hiddenViewButton);
    label(rows::hiddenTotalsCaption);
    adjustButton_ = button(rows::adjustButton);
    balanceButton_ = button(rows::balanceButton);
    helpButton_ = button(rows::helpButton);

    QFont titleFont = chineseFont(10, true);
    divisionTitle_->setFont(titleFont);
}

void MainWindow::wireEvents() {
    connect(viewClassBox_, &QLineEdit::textChanged, this,
            [this] { updateClassViewLabel(*viewClassText_, *classViewLabelText_); });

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

void MainWindow::wireActions() {
    using ui::ActionId;
    adjustButton_->setMenu(adjustActions_->adjustMenu());
    connect(balanceButton_, &QPushButton::clicked, adjustActions_->action(ActionId::Balance),
            &QAction::trigger);
    connect(helpButton_, &QPushButton::clicked, this, [this] {
        if (showHelp) showHelp();
    });
    const std::pair<QAbstractButton*, ActionId> buttons[] = {
        {importPicture_, ActionId::Import},  {dividePicture_, ActionId::Divide},
        {viewPicture_, ActionId::View},      {exportPicture_, ActionId::Export},
        {reportPicture_, ActionId::Report},  {adjustButton_, ActionId::AdjustMenu},
        {balanceButton_, ActionId::Balance}, {helpButton_, ActionId::Help}};
    // Each button's tip names its key; Tab goes along the row, then the grids and the box.
    QWidget* previous = nullptr;
    for (const auto& [button, id] : buttons) {
        const ui::Action& row = ui::action(id);
        button->setToolTip(fromGbk(row.text) + fromGbk(texts::help::keyBefore) +
                           QString::fromStdString(ui::shortcutText(row.shortcut)) +
                           fromGbk(texts::help::keyAfter));
        button->setFocusPolicy(Qt::StrongFocus);
        if (previous) setTabOrder(previous, button);
        previous = button;
    }
    for (QWidget* next : std::initializer_list<QWidget*>{divisionGrid_, classGrid_, statistics_}) {
        setTabOrder(previous, next);
        previous = next;
    }
    adjustActions_->windowCommand = [this, buttons](ActionId id) {
        if (id == ActionId::AdjustMenu) return adjustButton_->showMenu();
        for (const auto& [button, of] : buttons)
            if (of == id) button->click();
    };
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
    if (!session_->busy() && draggedWorkbook(event->mimeData())) event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent* event) {
    const auto file = draggedWorkbook(event->mimeData());
    if (!file || session_->busy()) return;
    event->acceptProposedAction();
    // After the drop has ended: the import window is modal, and the drag's source waits.
    QMetaObject::invokeMethod(
        this,
        [this, workbook = *file] {
            session_->droppedWorkbook = workbook;
            importButton_->click();
            session_->droppedWorkbook.reset();  // not left for a later import when none ran
        },
        Qt::QueuedConnection);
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
