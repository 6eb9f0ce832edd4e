// What the commands need from a window, so that the same commands run behind the Qt window,
// the command line and the tests. All texts are GBK.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "text/texts.h"

namespace qv {

// Edit boxes and labels.
class TextControl {
  public:
    virtual ~TextControl() = default;
    virtual std::string text() const = 0;
    virtual void setText(std::string_view text) = 0;
    // Puts the text at the end (the statistics box) and scrolls it into view.
    virtual void append(std::string_view text) = 0;
};

// A text control that only remembers its text; `onChanged` runs after every change.
class MemoryText : public TextControl {
  public:
    explicit MemoryText(std::string text = {}) : text_(std::move(text)) {}
    std::string text() const override { return text_; }
    void setText(std::string_view text) override;
    void append(std::string_view text) override;
    std::function<void()> onChanged;

  private:
    std::string text_;
};

inline constexpr std::string_view kInfoCaption = texts::common::infoCaption;

enum class Answer { Ok, Cancel };

// One entry of a file dialog's type list: "Excel 工作簿" with *.xls and *.xlsx (GBK).
struct FileFilter {
    std::string description;
    std::vector<std::string> patterns;
    bool operator==(const FileFilter&) const = default;
};
using FileFilters = std::vector<FileFilter>;

// "description|pattern|description|pattern", patterns of one entry separated by ';', as a
// list; a description without its pattern is left out, blanks around a pattern dropped.
FileFilters parseFileFilters(std::string_view filter);

class Dialogs {
  public:
    virtual ~Dialogs() = default;
    // A modal message with one OK button.
    virtual void message(std::string_view text, std::string_view caption = kInfoCaption) = 0;
    virtual Answer okCancel(std::string_view text, std::string_view caption) = 0;
    // The input box: the initial text is shown selected; only digits and '-' can be typed.
    // The typed text on OK, nothing on Cancel.
    virtual std::optional<std::string> inputInteger(std::string_view title, std::string_view prompt,
                                                    std::string_view initial) = 0;
    // The dialogs start in `folder` (the toolkit's choice when empty); the default extension
    // (".xls") is added to a typed name without one. Nothing when the user cancels.
    virtual std::optional<std::filesystem::path> openFile(const FileFilters& filters,
                                                          const std::filesystem::path& folder) = 0;
    virtual std::optional<std::filesystem::path> saveFile(const FileFilters& filters,
                                                          std::string_view defaultExtension,
                                                          std::string_view initialName,
                                                          const std::filesystem::path& folder) = 0;
    virtual void waitCursor() = 0;
    virtual void processEvents() = 0;
};

// OK reads the typed text as an integer into `value`; Cancel leaves `value` as it was.
void askInteger(Dialogs& dialogs, std::string_view title, std::string_view prompt,
                std::string_view initial, int32_t& value);

}  // namespace qv
