/*
 * Turns the pins file into rows to edit and typed rows back into pins. The constructor loads the
 * file and the roster's names, and the later calls work on what it loaded. Typed text goes through
 * trimmedTyped first, so the name lookup, the class mark and the save agree on what counts as
 * empty. A file that could not be read stops both opened and save.
 */
#include "session/pins_editor.h"

#include "platform/files.h"
#include "text/rules.h"
#include "text/texts.h"

namespace qv {

namespace {

constexpr std::string_view kFullWidthSpace = texts::common::fullWidthSpace;

bool isBlank(std::string_view character) {
    return character == kFullWidthSpace ||
           (character.size() == 1 &&
            std::string_view(" \t\r\n\f\v").find(character[0]) != std::string_view::npos);
}

// An optional '-' and one to nine digits: the classes the pins file can hold.
bool isWholeNumber(std::string_view text) {
    if (!text.empty() && text.front() == '-') text.remove_prefix(1);
    // A lone "-" is empty by now and fails here. Nine digits at most keep the value within
    // int32_t: 999999999 fits, while ten digits might not.
    if (text.empty() || text.size() > 9) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

}  // namespace

// One forward pass notes where the first non-blank character starts and where the last one ends,
// so blanks in between stay: " 12 3 " gives first 1 and last 5, hence "12 3". Text of blanks alone
// leaves last at 0 and comes back empty.
std::string trimmedTyped(std::string_view text) {
    // Character by character: a GBK lead byte (0x81..0xFE) starts a two-byte character.
    std::size_t first = text.size(), last = 0;
    for (std::size_t at = 0; at < text.size();) {
        // A lead byte with nothing after it counts as one byte, which keeps the step inside the
        // text.
        const std::size_t width =
            static_cast<unsigned char>(text[at]) >= 0x81 && at + 1 < text.size() ? 2 : 1;
        if (!isBlank(text.substr(at, width))) {
            if (first == text.size()) first = at;
            last = at + width;
        }
        at += width;
    }
    return first < last ? std::string(text.substr(first, last - first)) : std::string();
}

// The file is loaded through pinsFile_, since the parameter has been moved from by then; pinsFile_
// must therefore stay declared before file_.
PinsEditor::PinsEditor(std::filesystem::path pinsFile, const std::filesystem::path& rosterTable,
                       Dialogs& dialogs, int32_t classCount)
    : pinsFile_(std::move(pinsFile)),
      file_(division::PinsFile::load(pinsFile_)),
      names_(division::namesByNumber(rosterTable)),
      dialogs_(dialogs),
      classCount_(classCount) {}

std::string PinsEditor::fileText() const {
    return std::string(texts::adjust::pinsFileLabel) +
           platform::pathToText(std::filesystem::absolute(pinsFile_));
}

std::string PinsEditor::classProblem(std::string_view classText) const {
    const std::string typed = trimmedTyped(classText);
    if (typed.empty()) return {};
    if (!isWholeNumber(typed)) return std::string(texts::adjust::pinsClassNotNumber);
    const int32_t c = text::toInteger(typed);
    // With no division yet (classCount_ 0) any whole number passes. With 3 classes, "0" and "4"
    // are marked. The mark is advice only: save checks the form of the number, not this range.
    if (classCount_ > 0 && (c < 1 || c > classCount_))
        return std::string(texts::adjust::pinsClassOutsideBefore) + text::fromInteger(classCount_) +
               std::string(texts::adjust::pinsClassOutsideAfter);
    return {};
}

std::vector<PinRow> PinsEditor::rows() const {
    std::vector<PinRow> rows;
    for (const division::Pin& pin : file_.pins())
        rows.push_back({pin.studentNumber, text::fromInteger(pin.classNumber)});
    return rows;
}

bool PinsEditor::opened() {
    if (file_.readable()) return true;
    dialogs_.message(texts::adjust::pinsCannotRead, texts::common::infoCaption);
    return false;
}

PinsEditor::Name PinsEditor::nameOf(std::string_view studentNumber) const {
    const std::string key = trimmedTyped(studentNumber);
    if (key.empty()) return {};
    const auto it = names_.find(key);
    if (it == names_.end()) return {std::string(texts::adjust::pinsNotInRoster), true};
    return {it->second, false};
}

bool PinsEditor::mayAdd(std::size_t rowCount) {
    if (rowCount < static_cast<std::size_t>(division::kMaxPins)) return true;
    dialogs_.message(texts::adjust::pinsFull, texts::common::infoCaption);
    return false;
}

bool PinsEditor::save(const std::vector<PinRow>& rows) {
    if (!file_.readable()) {
        dialogs_.message(texts::adjust::pinsCannotRead, texts::common::infoCaption);
        return false;
    }
    std::vector<division::Pin> pins;
    // All rows are checked before anything is stored, so one bad class leaves file_ as it was.
    // Rows without a number are skipped but still counted: a blank row followed by a bad one
    // reports row 2.
    for (std::size_t row = 0; row < rows.size(); ++row) {
        const std::string number = trimmedTyped(rows[row].studentNumber);
        if (number.empty()) continue;
        const std::string classText = trimmedTyped(rows[row].classText);
        if (!isWholeNumber(classText)) {
            dialogs_.message(std::string(texts::adjust::pinsBadClass) + std::to_string(row + 1) +
                                 std::string(texts::adjust::pinsBadClassAfter),
                             texts::common::infoCaption);
            return false;
        }
        pins.push_back({number, text::toInteger(classText)});
    }
    // Asked only after the rows have passed, and before setPins, so Cancel changes nothing.
    if (!platform::exists(pinsFile_) &&
        dialogs_.okCancel(std::string(texts::adjust::pinsCreateBefore) +
                              platform::pathToText(std::filesystem::absolute(pinsFile_)) +
                              std::string(texts::adjust::pinsCreateAfter),
                          texts::common::infoCaption) != Answer::Ok)
        return false;
    file_.setPins(pins);
    if (!file_.save(pinsFile_)) {
        dialogs_.message(texts::adjust::pinsCannotSave, texts::common::infoCaption);
        return false;
    }
    return true;
}

}  // namespace qv
