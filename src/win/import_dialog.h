// The import window: where the user picks the workbook to import and sees which of its
// columns go into which field. Its behaviour is qv::ImportWindow; this is its Win32 face.
#pragma once

#include <windows.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "forms/control_table.h"
#include "session/import_window.h"
#include "session/session.h"
#include "win/dialog_controls.h"
#include "win/text_controls.h"

namespace qv::win {

// A check list box over a list view with check boxes; item values ride in the item data.
class ListViewCheckList : public CheckList {
  public:
    explicit ListViewCheckList(HWND list) : list_(list) {}
    void clear() override;
    void addItem(std::string text, int32_t value) override;
    int32_t count() const override;
    std::string itemText(int32_t item) const override;
    int32_t itemValue(int32_t item) const override;
    bool checked(int32_t item) const override;
    void setChecked(int32_t item, bool checked) override;
    int32_t selected() const override;

  private:
    HWND list_;
};

// The workbook of a drop (WM_DROPFILES): one file that isWorkbookFile takes; nothing
// otherwise. The drop's memory is let go either way.
std::optional<std::filesystem::path> droppedWorkbook(WPARAM drop);

class ImportDialog : private ModalDialog, private ImportWindowControls {
  public:
    // Shows the import window over `owner`, modal, until it closes.
    static void run(Session& session, HWND owner);
    // The import window behind a dialog window handle; null for any other window.
    static ImportDialog* of(HWND dialog);

    HWND window() const { return dialog_; }
    // A control by its design name (UTF-8, e.g. "开始"); null when there is none.
    HWND control(std::string_view name) const;
    // The control made from a row of the control table; null when there is none.
    HWND control(const ui::Control& row) const;
    ImportWindow& logic() { return *logic_; }

  private:
    static constexpr wchar_t kProperty[] = L"qv.import";
    explicit ImportDialog(Session& session) : ModalDialog(kProperty), session_(session) {}
    static INT_PTR CALLBACK proc(HWND dialog, UINT message, WPARAM wp, LPARAM lp);
    void created(HWND dialog) override;
    bool command(int id, int code);

    void setProgressVisible(bool visible) override;
    void setProgressBlocks() override;
    void setProgress(int32_t position) override;
    void setStartEnabled(bool enabled) override;
    void pause(int milliseconds) override;
    void closeWindow() override;

    Session& session_;
    HWND dialog_ = nullptr;
    std::vector<std::pair<const ui::Control*, HWND>> controls_;  // in creation order
    std::unique_ptr<WindowText> workbookText_, tableText_, captionText_;
    std::unique_ptr<ListViewCheckList> columnList_, fieldList_;
    std::unique_ptr<ImportWindow> logic_;
};

}  // namespace qv::win
