#include "app/import_dialog.h"

#include <QEventLoop>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

#include "app/gbk_qstring.h"
#include "app/text_controls.h"

namespace qv::app {

namespace {

// The caption of a group box as a text control (分组框3 shows the import's progress text).
class GroupBoxTitle : public TextControl {
public:
    explicit GroupBoxTitle(QGroupBox* box) : box_(box) {}
    std::string text() const override { return toGbk(box_->title()); }
    void setText(std::string_view text) override { box_->setTitle(fromGbk(text)); }
    void append(std::string_view text) override { box_->setTitle(box_->title() + fromGbk(text)); }

private:
    QGroupBox* box_;
};

template <class W>
W* place(W* widget, const char* name, int x, int y, int w, int h) {
    widget->setObjectName(QString::fromUtf8(name));
    widget->setGeometry(x, y, w, h);
    return widget;
}

// The design places leave the lists below the window's lower edge; the window is made tall
// enough to show every control, keeping the arrangement.
constexpr int kWidth = 488;
constexpr int kHeight = 322;

}  // namespace

void ListWidgetCheckList::clear() { list_->clear(); }

void ListWidgetCheckList::addItem(std::string text, int32_t value) {
    auto* item = new QListWidgetItem(fromGbk(text), list_);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(Qt::Unchecked);
    item->setData(Qt::UserRole, value);
}

int32_t ListWidgetCheckList::count() const { return list_->count(); }

std::string ListWidgetCheckList::itemText(int32_t i) const {
    const QListWidgetItem* item = list_->item(i);
    return item ? toGbk(item->text()) : std::string();
}

int32_t ListWidgetCheckList::itemValue(int32_t i) const {
    const QListWidgetItem* item = list_->item(i);
    return item ? item->data(Qt::UserRole).toInt() : 0;
}

bool ListWidgetCheckList::checked(int32_t i) const {
    const QListWidgetItem* item = list_->item(i);
    return item && item->checkState() == Qt::Checked;
}

void ListWidgetCheckList::setChecked(int32_t i, bool checked) {
    if (QListWidgetItem* item = list_->item(i)) item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
}

int32_t ListWidgetCheckList::selected() const {
    const auto items = list_->selectedItems();
    return items.isEmpty() ? -1 : list_->row(items.first());
}

ImportDialog::ImportDialog(Session& session, QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("导入学生名册"));
    setModal(true);
    setFixedSize(kWidth, kHeight);
    // The design place, 50, 50 from the top-left corner of the screen the program is on, not
    // centred over the main window; only the size was enlarged.
    const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
    move((screen ? screen->geometry().topLeft() : QPoint()) + QPoint(50, 50));

    workbookGroup_ = place(new QGroupBox(QStringLiteral("选择Execl数据：(请按模板项目填写)"), this),
                           "分组框1", 8, 8, 472, 40);
    workbookPath_ = place(new QLineEdit(workbookGroup_), "编辑框1", 5, 15, 395, 18);
    choose_ = place(new QPushButton(QStringLiteral("选择"), workbookGroup_), "选择1", 408, 13, 56, 21);
    tablePath_ = place(new QLineEdit(this), "编辑框2", 264, 0, 56, 18);
    tablePath_->hide();
    progressGroup_ = place(new QGroupBox(this), "分组框3", 8, 54, 472, 34);
    progress_ = place(new QProgressBar(progressGroup_), "进度条1", 5, 12, 459, 14);
    progress_->setRange(0, 100);
    progress_->setTextVisible(false);
    start_ = place(new QPushButton(QStringLiteral("开始导入"), this), "开始", 104, 107, 90, 30);
    quit_ = place(new QPushButton(QStringLiteral("退出"), this), "退出", 259, 107, 90, 30);
    columnsGroup_ = place(new QGroupBox(QStringLiteral("选择要导入的列(注意要与右边的字段名相同) "), this),
                          "分组框2", 8, 151, 472, 162);
    columns_ = place(new QListWidget(columnsGroup_), "选择列表框1", 4, 16, 188, 141);
    buttonsFrame_ = place(new QGroupBox(columnsGroup_), "分组框4", 196, 14, 72, 146);
    checkAll_ = place(new QPushButton(QStringLiteral("全选"), columnsGroup_), "全选", 205, 39, 55, 21);
    uncheckAll_ = place(new QPushButton(QStringLiteral("取消"), columnsGroup_), "取消", 205, 74, 55, 21);
    invert_ = place(new QPushButton(QStringLiteral("反选"), this), "反选", 213, 260, 55, 21);
    fields_ = place(new QListWidget(this), "选择列表框2", 280, 166, 195, 141);
    fieldsLabel_ = place(new QLabel(QStringLiteral("数据库字段名称:"), this), "透明标签1", 306, 148, 136, 16);
    fieldsLabel_->setAttribute(Qt::WA_TranslucentBackground);
    // Later siblings stand above the group boxes they overlap.
    checkAll_->raise();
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
        session, ImportControls{*workbookText_, *tableText_, *captionText_, *columnList_, *fieldList_,
                                *static_cast<ImportWindowControls*>(this)});

    ImportWindow* w = logic_.get();
    connect(tablePath_, &QLineEdit::textChanged, this, [w] { w->tablePathChanged(); });
    // Queued: the field listing empties the very list whose selection changed.
    connect(fields_, &QListWidget::itemSelectionChanged, this, [w] { w->fieldChosen(); },
            Qt::QueuedConnection);
    connect(choose_, &QPushButton::clicked, this, [w] { w->chooseWorkbook(); });
    connect(checkAll_, &QPushButton::clicked, this, [w] { w->checkAll(); });
    connect(uncheckAll_, &QPushButton::clicked, this, [w] { w->uncheckAll(); });
    connect(invert_, &QPushButton::clicked, this, [w] { w->invertChecks(); });
    connect(start_, &QPushButton::clicked, this, [w] { w->startImport(); });
    connect(quit_, &QPushButton::clicked, this, &QDialog::reject);

    logic_->created();
}

ImportDialog::~ImportDialog() = default;

void ImportDialog::setProgressVisible(bool visible) { progress_->setVisible(visible); }

void ImportDialog::setProgressBlocks() {
    progress_->setStyleSheet(QStringLiteral(
        "QProgressBar { border: 1px solid #8aa4c8; background: white; }"
        "QProgressBar::chunk { background: #2f6fb5; width: 10px; margin: 1px; }"));
}

void ImportDialog::setProgress(int32_t position) {
    progress_->setValue(position);
    progress_->repaint();
}

void ImportDialog::setStartEnabled(bool enabled) { start_->setEnabled(enabled); }

void ImportDialog::pause(int milliseconds) {
    // The animation holds the window, as the import before it did: clicks and keys wait until
    // it ends. The windows still repaint meanwhile, so none stands blank when uncovered.
    QEventLoop wait;
    QTimer::singleShot(milliseconds, &wait, &QEventLoop::quit);
    wait.exec(QEventLoop::ExcludeUserInputEvents);
}

void ImportDialog::closeWindow() { accept(); }

}  // namespace qv::app
