// The import window: where the user picks the workbook to import and sees which of its
// columns go into which field. Its behaviour is qv::ImportWindow; this is its Qt face.
#pragma once

#include <QDialog>
#include <memory>

#include "import/import_window.h"
#include "ui/session.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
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

class ImportDialog : public QDialog, private ImportWindowControls {
    Q_OBJECT
public:
    // The controls are created and the window's creation handler has run when this returns.
    ImportDialog(Session& session, QWidget* parent = nullptr);
    ~ImportDialog() override;

    ImportWindow& logic() { return *logic_; }

private:
    void setProgressVisible(bool visible) override;
    void setProgressBlocks() override;
    void setProgress(int32_t position) override;
    void setStartEnabled(bool enabled) override;
    void pause(int milliseconds) override;
    void closeWindow() override;

    QGroupBox* workbookGroup_;   // 分组框1
    QLineEdit* workbookPath_;    // 编辑框1
    QPushButton* choose_;        // 选择1
    QLineEdit* tablePath_;       // 编辑框2
    QGroupBox* progressGroup_;   // 分组框3
    QProgressBar* progress_;     // 进度条1
    QPushButton* start_;         // 开始
    QPushButton* quit_;          // 退出
    QLabel* fieldsLabel_;        // 透明标签1
    QGroupBox* columnsGroup_;    // 分组框2
    QListWidget* columns_;       // 选择列表框1
    QPushButton* checkAll_;      // 全选
    QPushButton* uncheckAll_;    // 取消
    QGroupBox* buttonsFrame_;    // 分组框4
    QPushButton* invert_;        // 反选
    QListWidget* fields_;        // 选择列表框2

    std::unique_ptr<TextControl> workbookText_, tableText_, captionText_;
    std::unique_ptr<ListWidgetCheckList> columnList_, fieldList_;
    std::unique_ptr<ImportWindow> logic_;
};

}  // namespace qv::app
