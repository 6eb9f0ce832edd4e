// The main window: the controls at their design places, the adapters that let the commands
// reach them, and the wiring of clicks to the commands.
#pragma once

#include <windows.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "forms/control_table.h"
#include "session/commands.h"
#include "session/session.h"
#include "win/adjust_actions.h"
#include "win/grid_view.h"
#include "win/picture_button.h"
#include "win/proportional_layout.h"
#include "win/report_window.h"
#include "win/text_controls.h"
#include "win/top_level_window.h"
#include "win/win_dialogs.h"

namespace qv::win {

class MainWindow : public TopLevelWindow {
  public:
    struct Options {
        std::filesystem::path programDir;  // where the data files live and are provisioned
        Dialogs* dialogs = nullptr;        // null: the window's own dialogs
        CommandSet commands;
        // Scales the controls when the window is resized; it outlives the window.
        ProportionalLayout* layout = nullptr;
        bool quitOnClose = false;  // closing the window ends the message loop
    };

    static constexpr POINT kDesignPlace{50, 50};
    static constexpr SIZE kDesignOuterSize{1045, 666};

    // Creates the window, hidden, with every control; the created event provisions the data
    // files in the program folder before anything is shown.
    explicit MainWindow(Options options);
    ~MainWindow() override;

    Session& session() { return *session_; }
    GridView& workingGrid() { return *workingGrid_; }
    GridView& divisionGrid() { return *divisionGrid_; }
    GridView& classGrid() { return *classGrid_; }
    // A control by its design name (UTF-8, e.g. "图形按钮1"); null when there is none.
    HWND control(std::string_view name) const;
    // The control made from a row of the control table; null when there is none.
    HWND control(const ui::Control& row) const;
    const PictureButton* pictureButton(std::string_view name) const;
    // The grids' context menu and shortcuts.
    AdjustActions& adjustActions() { return *adjustActions_; }

    // The message loop hands each message here first: true when it was a keyboard shortcut
    // of the window (already carried out), so it is not dispatched.
    bool translateShortcut(MSG& message);
    // Then the keys that move between controls (Tab, the arrows, Alt+letter, Enter, Esc) in
    // this window and the report window: true when it was one of theirs.
    bool translateNavigation(MSG& message);

    // The balance report window, made on first use; it follows every division.
    ReportWindow& reportWindow();
    // After a division or a change of it: the statistics box shows class 1 at the top, the
    // report follows. Whoever changes the division outside the divide button calls it.
    void afterDivision();

    // Opens the import window, modal; the import command calls it. Does nothing until set.
    std::function<void()> showImportWindow;

    // Adds 关于 to the window's system menu; choosing it, F1 or the 帮助 button calls `show`.
    void addAbout(std::function<void()> show);
    static constexpr UINT kAboutCommand = 0x0A10;  // a system-menu id: below 0xF000, low 4 bits 0

  private:
    void created() override;
    void dpiChanged(LPARAM suggested) override;
    LRESULT handle(UINT message, WPARAM wp, LPARAM lp) override;
    void applyFonts();
    void command(int id, int code, HWND from);
    // The commands of the action table that the window carries out itself.
    void windowCommand(ui::ActionId id);
    // Runs `command` through the session's busy guard; a click while a command runs is
    // ignored. The wait cursor a command set goes when it ends.
    bool runCommand(const std::function<void()>& command);

    // The handlers of the never-shown buttons, which the picture buttons run too.
    void importClicked();
    void divideClicked();
    void viewClicked();
    void exportAllClicked();
    void exportClassClicked();

    Options options_;
    // Below 1 when the screen made the window smaller than designed: the fonts follow.
    double fontScale_ = 1.0;
    HFONT font_ = nullptr;
    HFONT titleFont_ = nullptr;
    HFONT fixedFont_ = nullptr;  // the statistics box

    std::vector<std::pair<const ui::Control*, HWND>> controls_;  // in creation order
    std::vector<std::unique_ptr<PictureButton>> pictures_;
    std::unique_ptr<GridView> workingGrid_, divisionGrid_, classGrid_;
    std::unique_ptr<WinDialogs> ownDialogs_;
    std::unique_ptr<WindowText> classCountText_, viewClassText_, viewClassLabelText_, statusText_;
    std::unique_ptr<MultiLineText> statisticsText_;
    std::unique_ptr<Session> session_;
    std::unique_ptr<ReportWindow> reportWindow_;  // goes before the session it reads
    std::unique_ptr<AdjustActions> adjustActions_;
    std::function<void()> showAbout_;
};

}  // namespace qv::win
