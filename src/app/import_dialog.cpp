/*
 * Builds the import window from the rows of the control table and wraps its widgets in adapters,
 * so that ImportWindow reaches them only through text, check list and window-control interfaces.
 * Clicks, edits and drops go to logic_, apart from quitting, and logic_ answers through those
 * adapters and the ImportWindowControls overrides at the end. The constructor's order matters:
 * widgets, then adapters, then logic_, then connections, and created() last, when all it may touch
 * exists. Text is GBK on the logic's side and QString on Qt's.
 */
#include "app/import_dialog.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QEventLoop>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QUrl>

#include "app/gbk_qstring.h"
#include "app/text_controls.h"
#include "forms/control_table.h"
#include "text/texts.h"

namespace qv::app {

namespace {

// The caption of a group box as a text control (the progress group shows what the import does).
class GroupBoxTitle : public TextControl {
  public:
    explicit GroupBoxTitle(QGroupBox* box) : box_(box) {}
    std::string text() const override { return toGbk(box_->title()); }
    void setText(std::string_view text) override { box_->setTitle(fromGbk(text)); }
    void append(std::string_view text) override { box_->setTitle(box_->title() + fromGbk(text)); }

  private:
    // Not owned: the dialog deletes the box with its other child widgets.
    QGroupBox* box_;
};

// Sets a control up as its row of the control table has it.
template <class W>
W* place(W* widget, const ui::Control& row) {
    widget->setObjectName(fromGbk(row.objectName));
    // The place counts from the widget's parent, so a control made inside a group box is placed
    // relative to that box.
    widget->setGeometry(row.place.x, row.place.y, row.place.width, row.place.height);
    // An explicit hide lasts when the dialog is shown; a child merely not shown yet would appear
    // with it.
    if (!row.visible) widget->hide();
    return widget;
}

QString textOf(const ui::Control& row) {
    return fromGbk(row.text);
}

}  // namespace

void ListWidgetCheckList::clear() {
    list_->clear();
}

void ListWidgetCheckList::addItem(std::string text, int32_t value) {
    // Passing list_ appends the item and makes the list its owner, so clear() deletes it.
    auto* item = new QListWidgetItem(fromGbk(text), list_);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    // The box is drawn only once the item has a check state; the flag above just lets the user
    // change it.
    item->setCheckState(Qt::Unchecked);
    item->setData(Qt::UserRole, value);
}

int32_t ListWidgetCheckList::count() const {
    return list_->count();
}

std::string ListWidgetCheckList::itemText(int32_t i) const {
    // item() gives null for a row outside the list, which reads as an empty text here.
    const QListWidgetItem* item = list_->item(i);
    return item ? toGbk(item->text()) : std::string();
}

int32_t ListWidgetCheckList::itemValue(int32_t i) const {
    const QListWidgetItem* item = list_->item(i);
    // A row outside the list gives 0, the same as an item stored with value 0; callers keep to
    // 0..count()-1 to tell them apart.
    return item ? item->data(Qt::UserRole).toInt() : 0;
}

bool ListWidgetCheckList::checked(int32_t i) const {
    const QListWidgetItem* item = list_->item(i);
    return item && item->checkState() == Qt::Checked;
}

void ListWidgetCheckList::setChecked(int32_t i, bool checked) {
    if (QListWidgetItem* item = list_->item(i))
        item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
}

int32_t ListWidgetCheckList::selected() const {
    const auto items = list_->selectedItems();
    // Goes by the selection, not the current row, which can remain when nothing is selected; -1
    // means none.
    return items.isEmpty() ? -1 : list_->row(items.first());
}

std::optional<std::filesystem::path> draggedWorkbook(const QMimeData* data) {
    // Exactly one URL is taken: a drag of two workbooks gives nothing rather than the first of
    // them.
    if (!data || !data->hasUrls() || data->urls().size() != 1) return std::nullopt;
    const QUrl url = data->urls().front();
    if (!url.isLocalFile()) return std::nullopt;
    const std::filesystem::path file = toPath(url.toLocalFile());
    if (!isWorkbookFile(file)) return std::nullopt;
    return file;
}

ImportDialog::ImportDialog(Session& session, QWidget* parent) : QDialog(parent) {
    namespace rows = ui::import_window;
    setWindowTitle(fromGbk(texts::importWindow::title));
    setModal(true);
    setFixedSize(rows::kClientWidth, rows::kClientHeight);
    // The design place, 50, 50 from the top-left corner of the screen the program is on, not
    // centred over the main window; only the size was enlarged.
    const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
    // With a screen whose corner is at 1920, 0 the window goes to 1970, 50; with no screen at all
    // it goes to 50, 50.
    move((screen ? screen->geometry().topLeft() : QPoint()) + QPoint(50, 50));

    const auto group = [](const ui::Control& row, QWidget* in) {
        return place(new QGroupBox(textOf(row), in), row);
    };
    const auto button = [](const ui::Control& row, QWidget* in) {
        return place(new QPushButton(textOf(row), in), row);
    };
    workbookGroup_ = group(rows::workbookGroup, this);
    workbookPath_ = place(new QLineEdit(workbookGroup_), rows::workbookPath);
    choose_ = button(rows::chooseButton, workbookGroup_);
    tablePath_ = place(new QLineEdit(this), rows::hiddenTablePath);
    progressGroup_ = group(rows::progressGroup, this);
    progress_ = place(new QProgressBar(progressGroup_), rows::progressBar);
    progress_->setRange(0, 100);
    progress_->setTextVisible(false);
    start_ = button(rows::startButton, this);
    quit_ = button(rows::quitButton, this);
    columnsGroup_ = group(rows::columnsGroup, this);
    columns_ = place(new QListWidget(columnsGroup_), rows::columnList);
    buttonsFrame_ = group(rows::checkButtonsFrame, columnsGroup_);
    checkAll_ = button(rows::checkAllButton, columnsGroup_);
    uncheckAll_ = button(rows::uncheckAllButton, columnsGroup_);
    invert_ = button(rows::invertButton, this);
    fields_ = place(new QListWidget(this), rows::fieldList);
    fieldsLabel_ = place(new QLabel(textOf(rows::fieldsCaption), this), rows::fieldsCaption);
    fieldsLabel_->setAttribute(Qt::WA_TranslucentBackground);
    // Later siblings stand above the group boxes they overlap.
    checkAll_->raise();
    // raise() reorders only within one parent: checkAll_ and uncheckAll_ rise above buttonsFrame_
    // inside columnsGroup_, the other three above the dialog's own children, the label last and so
    // topmost.
    uncheckAll_->raise();
    invert_->raise();
    fields_->raise();
    fieldsLabel_->raise();

    workbookText_ = std::make_unique<LineEditText>(workbookPath_);
    tableText_ = std::make_unique<LineEditText>(tablePath_);
    captionText_ = std::make_unique<GroupBoxTitle>(progressGroup_);
    columnList_ = std::make_unique<ListWidgetCheckList>(columns_);
    fieldList_ = std::make_unique<ListWidgetCheckList>(fields_);
    logic_ = std::make_unique<ImportWindow>(
        session, ImportControls{*workbookText_, *tableText_, *captionText_, *columnList_,
                                *fieldList_, *static_cast<ImportWindowControls*>(this)});

    ImportWindow* w = logic_.get();
    // textChanged also fires when code sets a different text, so a path written through tableText_
    // is noticed just like a typed one.
    connect(tablePath_, &QLineEdit::textChanged, this, [w] { w->tablePathChanged(); });
    // Queued: the field listing empties the very list whose selection changed.
    connect(
        fields_, &QListWidget::itemSelectionChanged, this, [w] { w->fieldChosen(); },
        Qt::QueuedConnection);
    connect(choose_, &QPushButton::clicked, this, [w] { w->chooseWorkbook(); });
    connect(checkAll_, &QPushButton::clicked, this, [w] { w->checkAll(); });
    connect(uncheckAll_, &QPushButton::clicked, this, [w] { w->uncheckAll(); });
    connect(invert_, &QPushButton::clicked, this, [w] { w->invertChecks(); });
    connect(start_, &QPushButton::clicked, this, [w] { w->startImport(); });
    // Quitting bypasses logic_ and ends exec() with Rejected, while closeWindow() ends it with
    // Accepted.
    connect(quit_, &QPushButton::clicked, this, &QDialog::reject);

    setAcceptDrops(true);
    workbookPath_->setAcceptDrops(false);  // a file dropped on it goes to the window
    logic_->created();
}

void ImportDialog::dragEnterEvent(QDragEnterEvent* event) {
    // Without acceptance here Qt delivers no drop, and the user sees the drag refused. A disabled
    // start button refuses files too.
    if (start_->isEnabled() && draggedWorkbook(event->mimeData())) event->acceptProposedAction();
}

void ImportDialog::dropEvent(QDropEvent* event) {
    const auto file = draggedWorkbook(event->mimeData());
    // Checked again, since the start button may have been disabled after the drag entered.
    if (!file || !start_->isEnabled()) return;
    event->acceptProposedAction();
    logic_->workbookDropped(*file);
}

// logic_ is declared last and so goes first, then the adapters it was given; the widgets under
// them go later, with the QDialog base.
ImportDialog::~ImportDialog() = default;

void ImportDialog::setProgressVisible(bool visible) {
    progress_->setVisible(visible);
}

void ImportDialog::setProgressBlocks() {
    // The fixed chunk width splits the bar into separate blocks, 10 px wide with a 1 px margin,
    // instead of one continuous fill.
    progress_->setStyleSheet(
        QStringLiteral("QProgressBar { border: 1px solid #8aa4c8; background: white; }"
                       "QProgressBar::chunk { background: #2f6fb5; width: 10px; margin: 1px; }"));
}

void ImportDialog::setProgress(int32_t position) {
    // Positions run from 0 to 100, as the constructor set the range; QProgressBar ignores a value
    // outside it.
    progress_->setValue(position);
    // Paints before returning, so the bar moves even while the caller keeps the event loop from
    // running.
    progress_->repaint();
}

void ImportDialog::setStartEnabled(bool enabled) {
    start_->setEnabled(enabled);
}

void ImportDialog::pause(int milliseconds) {
    // The animation holds the window, as the import before it did: clicks and keys wait until
    // it ends. The windows still repaint meanwhile, so none stands blank when uncovered.
    QEventLoop wait;
    // The timer can fire only once the loop runs, so even at 0 ms quit() does not come before
    // exec() and get lost.
    QTimer::singleShot(milliseconds, &wait, &QEventLoop::quit);
    wait.exec(QEventLoop::ExcludeUserInputEvents);
}

void ImportDialog::closeWindow() {
    // Hides the dialog and ends exec(), but deletes nothing, so logic_ is still alive when this
    // returns to it.
    accept();
}

}  // namespace qv::app
