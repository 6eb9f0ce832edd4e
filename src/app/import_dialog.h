// The import window: where the user picks the workbook to import and sees which of its
// columns go into which field. Its behaviour is qv::ImportWindow; this is its Qt face.
#pragma once

#include <QDialog>
#include <filesystem>
#include <memory>
#include <optional>

#include "session/import_window.h"
#include "session/session.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMimeData;
class QProgressBar;
class QPushButton;

namespace qv::app {

// A check list box over a QListWidget; item values ride in Qt::UserRole.
class ListWidgetCheckList : public CheckList {
  public:
    explicit ListWidgetCheckList(QListWidget* list) : list_(list) {}
    void clear() override;
    void addItem(std::string text, int32_t value) override;
    int32_t count() const override;
    std::string itemText(int32_t item) const override;
    int32_t itemValue(int32_t item) const override;
    bool checked(int32_t item) const override;
    void setChecked(int32_t item, bool checked) override;
    int32_t selected() const override;

  private:
    QListWidget* list_;
};

// The workbook in a drag: one local file that isWorkbookFile takes; nothing otherwise.
std::optional<std::filesystem::path> draggedWorkbook(const QMimeData* data);

class ImportDialog : public QDialog, private ImportWindowControls {
    Q_OBJECT
  public:
    // The controls are created and the window's creation handler has run when this returns.
    ImportDialog(Session& session, QWidget* parent = nullptr);
    ~ImportDialog() override;

    ImportWindow& logic() { return *logic_; }

  protected:
    // A workbook dropped anywhere on the window is chosen, its columns listed.
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

  private:
    void setProgressVisible(bool visible) override;
    void setProgressBlocks() override;
    void setProgress(int32_t position) override;
    void setStartEnabled(bool enabled) override;
    void pause(int milliseconds) override;
    void closeWindow() override;

    // The rows of ui::import_window (forms/control_table.h), which say what each is for.
    QGroupBox* workbookGroup_;  // workbookGroup
    QLineEdit* workbookPath_;   // workbookPath
    QPushButton* choose_;       // chooseButton
    QLineEdit* tablePath_;      // hiddenTablePath
    QGroupBox* progressGroup_;  // progressGroup
    QProgressBar* progress_;    // progressBar
    QPushButton* start_;        // startButton
    QPushButton* quit_;         // quitButton
    QLabel* fieldsLabel_;       // fieldsCaption
    QGroupBox* columnsGroup_;   // columnsGroup
    QListWidget* columns_;      // columnList
    QPushButton* checkAll_;     // checkAllButton
    QPushButton* uncheckAll_;   // uncheckAllButton
    QGroupBox* buttonsFrame_;   // checkButtonsFrame
    QPushButton* invert_;       // invertButton
    QListWidget* fields_;       // fieldList

    std::unique_ptr<TextControl> workbookText_, tableText_, captionText_;
    std::unique_ptr<ListWidgetCheckList> columnList_, fieldList_;
    std::unique_ptr<ImportWindow> logic_;
};

}  // namespace qv::app
