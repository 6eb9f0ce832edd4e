// The pins window: the students the division puts straight into a class, listed from the
// pins file with their names from the roster, to add, change and remove, then saved.
#pragma once

#include <QDialog>
#include <cstdint>
#include <filesystem>

#include "session/pins_editor.h"
#include "session/ports.h"

class QTableWidget;
class QTableWidgetItem;
class QPushButton;

namespace qv::app {

class PinsDialog : public QDialog {
    Q_OBJECT
  public:
    // `classCount`: the current division's classes, 0 before the first.
    PinsDialog(std::filesystem::path pinsFile, const std::filesystem::path& rosterTable,
               Dialogs& dialogs, QWidget* parent = nullptr, int32_t classCount = 0);

    QTableWidget* table() const { return table_; }
    // Adds an empty row (at most 22) with its 学号 cell open for typing; false when the list
    // is full.
    bool addRow();
    // Checks the classes, writes the file; false (after a message) when it could not.
    bool save();

  private:
    void showName(int row);
    void markClass(QTableWidgetItem* item);  // a class outside 1 .. N, or no number: in red

    PinsEditor editor_;
    QTableWidget* table_;
    QPushButton* saveButton_;
};

}  // namespace qv::app
