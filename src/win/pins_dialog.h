// The pins window: the students the division puts straight into a class, listed from the
// pins file with their names from the roster, to add, change and remove, then saved. Its
// behaviour is qv::PinsEditor; this is its Win32 face.
#pragma once

#include <windows.h>

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "session/pins_editor.h"
#include "session/ports.h"
#include "win/dialog_controls.h"
#include "win/win_dialogs.h"

namespace qv::win {

class PinsDialog : private ModalDialog {
  public:
    // Shows the window over `owner`, modal, until it closes; true when it saved the file.
    // `dialogs` null: the window's own message boxes. `classCount`: the current division's
    // classes (0 before the first), for the mark on a class outside them.
    static bool run(const std::filesystem::path& pinsFile, const std::filesystem::path& rosterTable,
                    Dialogs* dialogs, HWND owner, int32_t classCount = 0);
    // The pins window behind a dialog window handle; null for any other window.
    static PinsDialog* of(HWND dialog);

    HWND window() const { return dialog_; }
    // A control by its name: "file", "list", "number", "class", "add", "remove", "save",
    // "cancel".
    HWND control(std::string_view name) const;
    // The rows as the window holds them now.
    const std::vector<PinRow>& rows() const { return rows_; }

  private:
    static constexpr wchar_t kProperty[] = L"qv.pins";
    PinsDialog(std::filesystem::path pinsFile, std::filesystem::path rosterTable, Dialogs* dialogs)
        : ModalDialog(kProperty),
          pinsFile_(std::move(pinsFile)),
          rosterTable_(std::move(rosterTable)),
          dialogs_(dialogs) {}
    static INT_PTR CALLBACK proc(HWND dialog, UINT message, WPARAM wp, LPARAM lp);
    void created(HWND dialog) override;
    void shown() override;
    bool command(int id, int code);
    bool notify(const NMHDR& header, LRESULT& result);

    void insertRow(int row);
    void showRow(int row);
    void rowChosen();     // the list's selection moved: the boxes show the chosen row
    void typed(int box);  // the user changed a box: the chosen row takes it
    void add();
    void removeChosen();
    void save();

    std::filesystem::path pinsFile_;
    std::filesystem::path rosterTable_;
    Dialogs* dialogs_;
    std::unique_ptr<WinDialogs> ownDialogs_;
    std::unique_ptr<PinsEditor> editor_;
    std::vector<PinRow> rows_;
    int32_t classCount_ = 0;
    int chosen_ = -1;       // the row the boxes edit
    bool filling_ = false;  // the boxes are being filled, not typed in
    HWND dialog_ = nullptr;
    std::vector<std::pair<std::string, HWND>> names_;
};

}  // namespace qv::win
