/*
 * Wraps each command of the session and collects how it went. run() clears the outcome and then
 * calls the command, which adds to it through notice, refuse, fail or failed while the message box
 * is shown. outputRefusal() compares an output's target with the files the session must keep.
 */
#include "session/session.h"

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
    // The destructor clears the flag however the command ends, an exception included; otherwise
    // every later run() would return false.
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{busy_};
    startOutcome();
    command();
    return true;
}

void Session::notice(std::string_view text, std::string_view caption) {
    outcome_.notices.emplace_back(text);
    ui.dialogs.message(text, caption);
}

void Session::refuse(std::string_view text, std::string_view caption) {
    // Only Done gives way, so a refusal after a failure leaves the outcome Failed.
    if (outcome_.status == Status::Done) outcome_.status = Status::Refused;
    ui.dialogs.message(text, caption);
}

void Session::fail(std::string_view text, std::string_view caption) {
    failed();
    ui.dialogs.message(text, caption);
}

void Session::failed() {
    outcome_.status = Status::Failed;
}

std::string Session::outputRefusal(const std::filesystem::path& target) const {
    for (const auto& imported : importedWorkbooks)
        if (platform::sameFile(target, imported))
            return std::string(texts::exporting::overImportedWorkbook);
    const std::filesystem::path own[] = {
        paths.roster(), paths.ranked(), paths.division(),
        paths.dir / platform::textToPath(texts::rosterTemplate::fileName), paths.pins};
    // An empty path names no file, so it is passed over before sameFile is asked.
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
