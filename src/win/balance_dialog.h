// The balancing window: the constraints file, the same-name switch, the time limit, the seed, the
// columns to balance and the number of score bands; a progress bar and 取消 while the search runs
// (the window keeps repainting); then the spreads before and after and every request not met. Its
// behaviour is in session/balance_window.h; this is its Win32 face.
#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "session/balance_window.h"
#include "session/session.h"
#include "win/dialog_controls.h"
#include "win/import_dialog.h"  // ListViewCheckList

namespace qv::win {

class BalanceDialog : private ModalDialog {
  public:
    // Runs a command through the main window's busy guard.
    using Run = std::function<bool(const std::function<void()>&)>;

    // Shows the window over `owner`, modal, until it closes.
    static void run(Session& session, Run run, HWND owner);
    // The balancing window behind a dialog window handle; null for any other window.
    static BalanceDialog* of(HWND dialog);

    HWND window() const { return dialog_; }
    // A control by its name: "constraintsFile", "browse", "sameName", "seconds", "progress",
    // "sameSound", "seed", "columns", "bands", "bandsSpin", "result", "start", "cancel",
    // "close".
    HWND control(std::string_view name) const;
    bool running() const { return running_; }

  private:
    static constexpr wchar_t kProperty[] = L"qv.balance";
    BalanceDialog(Session& session, Run run)
        : ModalDialog(kProperty), session_(session), run_(std::move(run)) {}
    static INT_PTR CALLBACK proc(HWND dialog, UINT message, WPARAM wp, LPARAM lp);
    void created(HWND dialog) override;
    bool command(int id, int code);
    void browse();
    void start();
    void setRunning(bool running);

    Session& session_;
    Run run_;
    bool running_ = false;
    bool cancelRequested_ = false;
    HWND dialog_ = nullptr;
    std::vector<std::pair<std::string, HWND>> names_;
    std::unique_ptr<ListViewCheckList> columns_;
    std::vector<ColumnChoice> choices_;  // the rows of the column list, in order
};

}  // namespace qv::win
