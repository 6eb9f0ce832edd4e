#include "app/pins_dialog.h"

#include <QBrush>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableWidget>
#include <QVBoxLayout>

#include "app/gbk_qstring.h"
#include "text/rules.h"
#include "text/texts.h"

namespace qv::app {

namespace {
constexpr int kNumberColumn = 0, kNameColumn = 1, kClassColumn = 2;
}

PinsDialog::PinsDialog(std::filesystem::path pinsFile, const std::filesystem::path& rosterTable,
                       Dialogs& dialogs, QWidget* parent)
    : QDialog(parent),
      pinsFile_(std::move(pinsFile)),
      file_(division::PinsFile::load(pinsFile_)),
      names_(division::namesByNumber(rosterTable)),
      dialogs_(dialogs),
      table_(new QTableWidget(0, 3, this)),
      saveButton_(new QPushButton(fromGbk(texts::adjust::pinsSave), this)) {
    setWindowTitle(fromGbk(texts::adjust::pinsTitle));
    auto* hint = new QLabel(fromGbk(texts::adjust::pinsHint), this);
    hint->setWordWrap(true);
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
    layout->addWidget(table_);
    layout->addLayout(buttons);
    resize(460, 420);

    for (const division::Pin& pin : file_.pins()) {
        const int row = table_->rowCount();
        table_->insertRow(row);
        table_->setItem(row, kNumberColumn, new QTableWidgetItem(fromGbk(pin.studentNumber)));
        table_->setItem(row, kClassColumn,
                        new QTableWidgetItem(QString::number(pin.classNumber)));
        showName(row);
    }
    connect(table_, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (item->column() == kNumberColumn) showName(item->row());
    });
    connect(add, &QPushButton::clicked, this, [this] {
        if (!addRow()) dialogs_.message(texts::adjust::pinsFull, texts::common::infoCaption);
    });
    connect(remove, &QPushButton::clicked, this, [this] {
        const auto rows = table_->selectionModel()->selectedRows();
        for (auto it = rows.rbegin(); it != rows.rend(); ++it) table_->removeRow(it->row());
    });
    connect(saveButton_, &QPushButton::clicked, this, [this] {
        if (save()) accept();
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    if (!file_.readable()) {
        saveButton_->setEnabled(false);  // writing over a file that was not read would lose it
        dialogs_.message(texts::adjust::pinsCannotRead, texts::common::infoCaption);
    }
}

// The name of the row's 学号 from the roster, or a mark when the roster has no such student.
void PinsDialog::showName(int row) {
    const QTableWidgetItem* number = table_->item(row, kNumberColumn);
    const std::string key = number ? toGbk(number->text().trimmed()) : std::string();
    const auto it = names_.find(key);
    auto* name = new QTableWidgetItem(
        key.empty() ? QString() : fromGbk(it != names_.end() ? it->second : texts::adjust::pinsNotInRoster));
    name->setFlags(name->flags() & ~Qt::ItemIsEditable);
    if (!key.empty() && it == names_.end()) name->setForeground(QBrush(Qt::red));
    const QSignalBlocker quiet(table_);
    table_->setItem(row, kNameColumn, name);
}

bool PinsDialog::addRow() {
    if (table_->rowCount() >= division::kMaxPins) return false;
    const int row = table_->rowCount();
    table_->insertRow(row);
    table_->setCurrentCell(row, kNumberColumn);
    return true;
}

bool PinsDialog::save() {
    static const QRegularExpression wholeNumber(QStringLiteral("^\\s*-?\\d{1,9}\\s*$"));
    std::vector<division::Pin> pins;
    for (int row = 0; row < table_->rowCount(); ++row) {
        const QTableWidgetItem* number = table_->item(row, kNumberColumn);
        const QTableWidgetItem* cls = table_->item(row, kClassColumn);
        const QString id = number ? number->text().trimmed() : QString();
        if (id.isEmpty()) continue;
        const QString classText = cls ? cls->text() : QString();
        if (!wholeNumber.match(classText).hasMatch()) {
            dialogs_.message(std::string(texts::adjust::pinsBadClass) + std::to_string(row + 1) +
                                 std::string(texts::adjust::pinsBadClassAfter),
                             texts::common::infoCaption);
            return false;
        }
        pins.push_back({toGbk(id), classText.trimmed().toInt()});
    }
    file_.setPins(pins);
    if (!file_.save(pinsFile_)) {
        dialogs_.message(texts::adjust::pinsCannotSave, texts::common::infoCaption);
        return false;
    }
    return true;
}

}  // namespace qv::app
