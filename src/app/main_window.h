// The main window: the controls at their design places, the adapters that let the commands
// reach them, and the wiring of clicks to the commands.
#pragma once

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QWidget>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>

#include "app/balance_view.h"
#include "app/grid_view.h"
#include "app/picture_button.h"
#include "app/proportional_layout.h"
#include "app/qt_dialogs.h"
#include "app/text_controls.h"
#include "session/commands.h"
#include "session/session.h"

namespace qv::app {

class AdjustActions;

using CommandSet = qv::CommandSet;

class MainWindow : public QWidget {
    Q_OBJECT
  public:
    struct Options {
        std::filesystem::path programDir;  // where the data files live and are provisioned
        Dialogs* dialogs = nullptr;        // null: the window's own Qt dialogs
        CommandSet commands;
        // Scales the controls when the window is resized; it outlives the window.
        ProportionalLayout* layout = nullptr;
    };

    static constexpr QPoint kDesignPlace{50, 50};
    static constexpr QSize kDesignOuterSize{1045, 666};

    // Provisions the data files in the program folder before anything is shown.
    explicit MainWindow(Options options, QWidget* parent = nullptr);
    ~MainWindow() override;

    Session& session() { return *session_; }
    GridView* workingGrid() const { return workingGrid_; }
    GridView* divisionGrid() const { return divisionGrid_; }
    GridView* classGrid() const { return classGrid_; }
    // The balance report window, made on first use; it follows every division.
    BalanceView* balanceView();
    AdjustActions* adjustActions() const { return adjustActions_; }

    // Opens the import window, modal; the import command calls it. Does nothing until set.
    std::function<void()> showImportWindow;
    // Shows the help page (F1, the 帮助 button). Does nothing until set.
    std::function<void()> showHelp;

  protected:
    // The size-changed event: the layout sees the controls (after it has moved them).
    void resizeEvent(QResizeEvent* event) override;
    // A roster workbook dropped on the window runs the import command with it chosen.
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

  private:
    void buildControls();
    void wireEvents();
    // The buttons, keys and tab order of the action table (forms/actions.h).
    void wireActions();
    // Runs `command` through the session's busy guard; a click while a command runs is
    // ignored. The wait cursor a command set goes when it ends.
    // False when the click was ignored.
    bool runCommand(const std::function<void()>& command);
    // After a division or an adjustment of it: the statistics box shows class 1 at the top,
    // the report follows.
    void afterDivision();

    CommandSet commands_;
    QPointer<ProportionalLayout> layout_;

    // The controls the window reaches again after building them; each is the row of the same
    // name in ui::main_window (forms/control_table.h), which says what it is for.
    PictureButton* importPicture_ = nullptr;
    PictureButton* dividePicture_ = nullptr;
    PictureButton* viewPicture_ = nullptr;
    PictureButton* exportPicture_ = nullptr;
    PictureButton* reportPicture_ = nullptr;
    QLabel* divisionTitle_ = nullptr;
    QLabel* classViewLabel_ = nullptr;
    GridView* divisionGrid_ = nullptr;
    GridView* classGrid_ = nullptr;
    QPlainTextEdit* statistics_ = nullptr;
    QLabel* statusLine_ = nullptr;
    QPushButton* adjustButton_ = nullptr;
    QPushButton* balanceButton_ = nullptr;
    QPushButton* helpButton_ = nullptr;
    // hidden*: never shown
    GridView* workingGrid_ = nullptr;
    QLineEdit* classCountBox_ = nullptr;
    QLineEdit* viewClassBox_ = nullptr;
    QPushButton* exportAllButton_ = nullptr;
    QPushButton* exportClassButton_ = nullptr;
    QPushButton* importButton_ = nullptr;
    QPushButton* divideButton_ = nullptr;
    QPushButton* viewButton_ = nullptr;

    std::unique_ptr<QtDialogs> ownDialogs_;
    std::unique_ptr<LineEditText> classCountText_;
    std::unique_ptr<LineEditText> viewClassText_;
    std::unique_ptr<LabelText> classViewLabelText_;
    std::unique_ptr<LabelText> statusText_;
    std::unique_ptr<MultiLineText> statisticsText_;
    std::unique_ptr<Session> session_;
    QPointer<BalanceView> balanceView_;
    AdjustActions* adjustActions_ = nullptr;  // owned by the window
};

}  // namespace qv::app
