// What the pins window does, whichever window system shows it: the pins file's entries as
// rows to edit, the name beside each 学号, the limit of 22, the checks before saving and the
// save itself. The windows only show the rows and pass on what was typed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "division/pins_file.h"
#include "session/ports.h"

namespace qv {

// One row of the window as typed, GBK.
struct PinRow {
    std::string studentNumber;
    std::string classText;
};

class PinsEditor {
  public:
    // `classCount`: the classes of the current division (0 before the first one).
    PinsEditor(std::filesystem::path pinsFile, const std::filesystem::path& rosterTable,
               Dialogs& dialogs, int32_t classCount = 0);

    // What the window shows above the list: the pins file's full path (GBK).
    std::string fileText() const;

    // The file's pins, one row each, as the division reads them.
    std::vector<PinRow> rows() const;

    // Once the window is up: false, after telling the user, when the file exists but could
    // not be read; the window then offers no save, since writing would lose the file.
    bool opened();
    bool canSave() const { return file_.readable(); }

    // What the window shows beside a 学号: the roster's name, or a mark (`unknown`) when no
    // roster record has that 学号; nothing for an empty 学号.
    struct Name {
        std::string text;  // GBK
        bool unknown = false;
    };
    Name nameOf(std::string_view studentNumber) const;

    // Whether a row's class is marked at once: a class that is no whole number, or one
    // outside the current division's 1 .. N; the text says why (GBK), empty when fine.
    std::string classProblem(std::string_view classText) const;

    // Whether a row may be added to `rowCount` rows; when not, the user is told why.
    bool mayAdd(std::size_t rowCount);

    // Checks that every row with a 学号 has a whole-number class, asks before making a file
    // that does not exist yet, then writes the file (only the [zd] section's pin keys change,
    // comments keep their places). False, after a message, when it could not or the user
    // did not want the file made.
    bool save(const std::vector<PinRow>& rows);

  private:
    std::filesystem::path pinsFile_;
    division::PinsFile file_;
    std::unordered_map<std::string, std::string> names_;
    Dialogs& dialogs_;
    int32_t classCount_ = 0;
};

// A typed text without blanks around it (ASCII white space and the full-width space).
std::string trimmedTyped(std::string_view text);

}  // namespace qv
