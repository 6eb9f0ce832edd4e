// The pins window: the students the division puts straight into a class, listed from the
// pins file with their names from the roster, to add, change and remove, then saved.
#pragma once

#include <QDialog>
#include <filesystem>

#include "session/pins_editor.h"
#include "session/ports.h"

class QTableWidget;
class QPushButton;

namespace qv::app {

class PinsDialog : public QDialog {
    Q_OBJECT
  public:
    PinsDialog(std::filesystem::path pinsFile, const std::filesystem::path& rosterTable,
               Dialogs& dialogs, QWidget* parent = nullptr);

    QTableWidget* table() const { return table_; }
    // Adds an empty row (at most 22); false when the list is full.
    bool addRow();
    // Checks the classes, writes the file; false (after a message) when it could not.
    bool save();

  private:
    void showName(int row);

    PinsEditor editor_;
    QTableWidget* table_;
    QPushButton* saveButton_;
};

}  // namespace qv::app
