// Dialogs over the window system: message boxes, the integer input box, the file dialogs,
// the wait cursor and the event pump, all modal to the main window.
#pragma once

#include <windows.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "session/ports.h"

namespace qv::win {

// The filters as the file dialogs' list of NUL-ended pairs (patterns joined by ';'), ending
// in a second NUL.
std::wstring fileDialogFilter(const FileFilters& filters);

// The integer input box: a prompt, an edit box that takes only digits and '-' (typed or
// pasted), the initial text selected, OK and Cancel. The typed text on OK.
std::optional<std::wstring> askIntegerText(HWND owner, const std::wstring& title,
                                           const std::wstring& prompt, const std::wstring& initial);

// Runs with every dialog window of the program once it is up and its loop runs; the tests
// drive the real dialogs through it.
extern std::function<void(HWND dialog)> onDialogShown;

// Whether the wait cursor stands: the windows show it instead of their own pointers.
bool waitCursorShown();

// Runs the messages waiting in the queue, then returns.
void pumpMessages();

class WinDialogs : public Dialogs {
  public:
    explicit WinDialogs(HWND owner) : owner_(owner) {}
    ~WinDialogs() override;

    void message(std::string_view text, std::string_view caption) override;
    Answer okCancel(std::string_view text, std::string_view caption) override;
    std::optional<std::string> inputInteger(std::string_view title, std::string_view prompt,
                                            std::string_view initial) override;
    std::optional<std::filesystem::path> openFile(const FileFilters& filters,
                                                  const std::filesystem::path& folder) override;
    std::optional<std::filesystem::path> saveFile(const FileFilters& filters,
                                                  std::string_view defaultExtension,
                                                  std::string_view initialName,
                                                  const std::filesystem::path& folder) override;
    // The wait cursor until restoreCursor().
    void waitCursor() override;
    void processEvents() override;

    // Takes back the wait cursor, if set. The window calls it when a command ends; a modal
    // box calls it before it opens, so the user never points at a box with a busy cursor.
    void restoreCursor();

  private:
    // The owner of a message or file dialog shown now.
    HWND ownerNow() const;
    HWND owner_;
};

}  // namespace qv::win
