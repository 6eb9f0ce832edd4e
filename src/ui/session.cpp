/*
 * Carries the session's shared rules: one command at a time, which files an output may not
 * overwrite, and how the class-view label is put together. Commands run synchronously inside
 * Session::run.
 */
#include "ui/session.h"

#include <string>

#include "platform/files.h"
#include "text/texts.h"

namespace qv {

std::filesystem::path defaultPinsPath() {
#ifdef _WIN32
    return std::filesystem::path("d:\\se\\h.ini");
#else
    // The drive-letter convention of POSIX shells on Windows.
    return std::filesystem::path("/d/se/h.ini");
#endif
}

bool Session::run(const std::function<void()>& command) {
    if (busy_) return false;
    busy_ = true;
    // The destructor clears the flag even when the command throws, so a failed command cannot
    // leave the session busy for good.
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{busy_};
    command();
    return true;
}

// An empty result means the target is allowed; imported workbooks are tested before the program's
// own files, so their message wins.
std::string Session::outputRefusal(const std::filesystem::path& target) const {
    for (const auto& imported : importedWorkbooks)
        if (platform::sameFile(target, imported))
            return std::string(texts::exporting::overImportedWorkbook);
    const std::filesystem::path own[] = {
        paths.roster(), paths.ranked(), paths.division(),
        paths.dir / platform::textToPath(texts::rosterTemplate::fileName), paths.pins};
    for (const auto& file : own)
        if (!file.empty() && platform::sameFile(target, file))
            return std::string(texts::exporting::overProgramFile);
    return {};
}

void updateClassViewLabel(const TextControl& viewClassBox, TextControl& label) {
    std::string text(texts::window::classViewBefore);
    text += viewClassBox.text();
    text += texts::window::classViewAfter;
    label.setText(text);
}

}  // namespace qv
