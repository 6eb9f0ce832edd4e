/*
 * Edits the pins in a three-column table on top of a PinsEditor, which looks up names, judges
 * classes and writes the file. The constructor fills the table from the editor's rows and then
 * connects itemChanged, after which an edited number refreshes the name beside it and an edited
 * class is marked again. The table is the working copy: adding or removing rows touches nothing
 * else until save() collects them and hands them to the editor. showName and markClass change
 * cells themselves, so they block the table's signals while doing it.
 */
#include "app/pins_dialog.h"

#include <QBrush>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "app/gbk_qstring.h"
#include "text/texts.h"

namespace qv::app {

namespace {
// The header labels in the constructor are given in this same order, so the two must change
// together.
constexpr int kNumberColumn = 0, kNameColumn = 1, kClassColumn = 2;
}

PinsDialog::PinsDialog(std::filesystem::path pinsFile, const std::filesystem::path& rosterTable,
                       Dialogs& dialogs, QWidget* parent, int32_t classCount)
    : QDialog(parent),
      editor_(std::move(pinsFile), rosterTable, dialogs, classCount),
      table_(new QTableWidget(0, 3, this)),
      saveButton_(new QPushButton(fromGbk(texts::adjust::pinsSave), this)) {
    setWindowTitle(fromGbk(texts::adjust::pinsTitle));
    auto* hint = new QLabel(fromGbk(texts::adjust::pinsHint), this);
    hint->setWordWrap(true);
    auto* file = new QLabel(fromGbk(editor_.fileText()), this);
    file->setObjectName(QStringLiteral("pinsFile"));
    file->setWordWrap(true);
    file->setTextInteractionFlags(Qt::TextSelectableByMouse);
    table_->setObjectName(QStringLiteral("pinsTable"));
    table_->setHorizontalHeaderLabels({fromGbk(texts::fields::studentNumber),
                                       fromGbk(texts::fields::name),
                                       fromGbk(texts::adjust::pinsClass)});
    table_->horizontalHeader()->setSectionResizeMode(kNameColumn, QHeaderView::Stretch);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);

    auto* add = new QPushButton(fromGbk(texts::adjust::pinsAdd), this);
    auto* remove = new QPushButton(fromGbk(texts::adjust::pinsRemove), this);
    auto* cancel = new QPushButton(fromGbk(texts::adjust::pinsCancel), this);
    add->setObjectName(QStringLiteral("pinsAdd"));
    remove->setObjectName(QStringLiteral("pinsRemove"));
    saveButton_->setObjectName(QStringLiteral("pinsSave"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(add);
    buttons->addWidget(remove);
    buttons->addStretch();
    buttons->addWidget(saveButton_);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(hint);
    layout->addWidget(file);
    layout->addWidget(table_);
    layout->addLayout(buttons);
    resize(460, 420);

    // itemChanged is not connected yet, so each loaded row has its name and class mark set by
    // direct calls.
    for (const PinRow& pin : editor_.rows()) {
        const int row = table_->rowCount();
        table_->insertRow(row);
        table_->setItem(row, kNumberColumn, new QTableWidgetItem(fromGbk(pin.studentNumber)));
        table_->setItem(row, kClassColumn, new QTableWidgetItem(fromGbk(pin.classText)));
        showName(row);
        markClass(table_->item(row, kClassColumn));
    }
    connect(table_, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (item->column() == kNumberColumn) showName(item->row());
        if (item->column() == kClassColumn) markClass(item);
    });
    connect(add, &QPushButton::clicked, this, [this] { addRow(); });
    connect(remove, &QPushButton::clicked, this, [this] {
        const auto rows = table_->selectionModel()->selectedRows();
        for (auto it = rows.rbegin(); it != rows.rend(); ++it) table_->removeRow(it->row());
    });
    connect(saveButton_, &QPushButton::clicked, this, [this] {
        // A failed save leaves the window open with the rows as typed, so the user can correct
        // them.
        if (save()) accept();
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    // If the editor could not open, the window still appears but its save button stays disabled.
    saveButton_->setEnabled(editor_.opened());
}

// The name of the row's 学号 from the roster, or a mark when the roster has no such student.
void PinsDialog::showName(int row) {
    const QTableWidgetItem* number = table_->item(row, kNumberColumn);
    // A row without a number item is looked up as an empty number.
    const PinsEditor::Name shown = editor_.nameOf(number ? toGbk(number->text()) : std::string());
    auto* name = new QTableWidgetItem(fromGbk(shown.text));
    // The name follows from the number and save() does not read it, so the user cannot edit it.
    name->setFlags(name->flags() & ~Qt::ItemIsEditable);
    if (shown.unknown) name->setForeground(QBrush(Qt::red));
    // setItem would otherwise emit itemChanged. The blocker puts back the earlier state when it
    // ends, so inside addRow the signals stay blocked. The table owns the new item and deletes the
    // one it replaces.
    const QSignalBlocker quiet(table_);
    table_->setItem(row, kNameColumn, name);
}

void PinsDialog::markClass(QTableWidgetItem* item) {
    const QString problem = fromGbk(editor_.classProblem(toGbk(item->text())));
    // Each setter below changes the item and would lead back here through itemChanged.
    const QSignalBlocker quiet(table_);
    item->setToolTip(problem);
    // An empty problem resets the brushes to the defaults, so a corrected cell loses its red.
    item->setForeground(problem.isEmpty() ? QBrush() : QBrush(Qt::red));
    item->setBackground(problem.isEmpty() ? QBrush() : QBrush(QColor(255, 228, 228)));
}

bool PinsDialog::addRow() {
    // The editor is asked with the count before the new row; a refusal leaves the table as it was.
    if (!editor_.mayAdd(static_cast<std::size_t>(table_->rowCount()))) return false;
    const int row = table_->rowCount();
    // Only the table widget is silenced, not its model, so the view still shows the new row. The
    // class cell starts without a mark, since markClass does not run until it is edited. Typing
    // ends after this method returns, when signals flow again and showName can follow the number.
    const QSignalBlocker quiet(table_);
    table_->insertRow(row);
    auto* number = new QTableWidgetItem;
    table_->setItem(row, kNumberColumn, number);
    table_->setItem(row, kClassColumn, new QTableWidgetItem);
    showName(row);
    table_->setCurrentCell(row, kNumberColumn);
    table_->setFocus();
    table_->editItem(number);  // ready to type the 学号
    return true;
}

bool PinsDialog::save() {
    std::vector<PinRow> rows;
    for (int row = 0; row < table_->rowCount(); ++row) {
        const QTableWidgetItem* number = table_->item(row, kNumberColumn);
        const QTableWidgetItem* cls = table_->item(row, kClassColumn);
        // Rows go over in table order, blank ones included; a missing item counts as empty text.
        // Judging them is left to the editor.
        rows.push_back({number ? toGbk(number->text()) : std::string(),
                        cls ? toGbk(cls->text()) : std::string()});
    }
    return editor_.save(rows);
}

}  // namespace qv::app
