/*
 * Runs the open and save dialogs so that each starts in a folder remembered for its kind of file.
 * A dialog call first looks up the start folder, then shows the dialog, and writes the folder back
 * only if a file was chosen. Nothing is cached here: each lookup and each update loads the
 * settings file again. With remembering switched off in the session, the settings are neither read
 * nor written.
 */
#include "session/file_choice.h"

#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/private_profile.h"

namespace qv {

namespace {

constexpr std::string_view kSection = "folders";

// Reading and writing both take their key from here, so changing a string makes folders already
// saved under the old one unreachable.
std::string_view keyOf(FileKind kind) {
    switch (kind) {
        case FileKind::Roster:
            return "roster";
        case FileKind::Output:
            return "output";
        case FileKind::Constraints:
            return "constraints";
    }
    return "roster";
}

std::filesystem::path settingsFile(const Session& s) {
    return s.paths.dir / kFolderSettingsName;
}

// The folders as written: UTF-8 paths in quotes, so blanks at either end survive.
std::filesystem::path remembered(const Session& s, FileKind kind) {
    const auto profile = platform::PrivateProfile::load(settingsFile(s));
    const std::string text = profile.value(kSection, keyOf(kind));
    if (text.empty()) return {};
    // Going through char8_t makes the path constructor decode the bytes as UTF-8 instead of the
    // platform's narrow encoding.
    const std::filesystem::path folder(std::u8string(text.begin(), text.end()));
    // With an error code the check does not throw; a folder that cannot be examined counts as not
    // remembered.
    std::error_code ec;
    return std::filesystem::is_directory(folder, ec) ? folder : std::filesystem::path();
}

}  // namespace

std::filesystem::path startFolder(const Session& s, FileKind kind) {
    if (!s.rememberFolders) return {};
    std::filesystem::path folder = remembered(s, kind);
    // This also applies when the kind has a saved folder that no longer exists.
    if (folder.empty() && kind != FileKind::Roster) folder = remembered(s, FileKind::Roster);
    return folder;
}

void rememberFolder(const Session& s, FileKind kind, const std::filesystem::path& file) {
    if (!s.rememberFolders) return;
    // Made absolute first, because a bare name such as "a.xls" has an empty parent path.
    const std::filesystem::path folder = std::filesystem::absolute(file).parent_path();
    // The file is rewritten whole, so the other kinds' folders must be loaded before it is
    // replaced.
    const auto profile = platform::PrivateProfile::load(settingsFile(s));
    std::string out = "[" + std::string(kSection) + "]\r\n";
    // A kind missing from this list would lose its saved folder at the next write.
    for (FileKind k : {FileKind::Roster, FileKind::Output, FileKind::Constraints}) {
        std::string value;
        if (k == kind) {
            const std::u8string u8 = folder.u8string();
            value.assign(u8.begin(), u8.end());
        } else {
            value = profile.value(kSection, keyOf(k));
        }
        if (!value.empty()) out += std::string(keyOf(k)) + "=\"" + value + "\"\r\n";
    }
    // A folder that cannot be remembered only means the next dialog starts elsewhere.
    platform::replaceFileAtomically(
        settingsFile(s),
        std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(out.data()), out.size()));
}

std::optional<std::filesystem::path> chooseFileToOpen(Session& s, FileKind kind,
                                                      std::string_view filter) {
    auto file = s.ui.dialogs.openFile(parseFileFilters(filter), startFolder(s, kind));
    if (file) rememberFolder(s, kind, *file);
    return file;
}

std::optional<std::filesystem::path> chooseFileToSave(Session& s, FileKind kind,
                                                      std::string_view filter,
                                                      std::string_view defaultExtension,
                                                      std::string_view initialName) {
    auto file = s.ui.dialogs.saveFile(parseFileFilters(filter), defaultExtension, initialName,
                                      startFolder(s, kind));
    if (file) rememberFolder(s, kind, *file);
    return file;
}

}  // namespace qv
