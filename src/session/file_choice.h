// The open and save dialogs of the commands and windows: each kind of file starts in the
// folder used last for that kind, kept between runs in a small settings file in the data
// folder. The settings change no result: a missing or unreadable file only means no folder
// is remembered.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

#include "session/session.h"

namespace qv {

enum class FileKind {
    Roster,       // workbooks imported
    Output,       // exports, reports and class lists; the roster's folder until one is saved
    Constraints,  // the balancing's constraints file; the roster's folder until one is chosen
};

// The settings file's name in the data folder.
inline constexpr std::string_view kFolderSettingsName = "folders.ini";

// The folder a dialog for `kind` starts in; empty when nothing is remembered (or the session
// does not remember folders) or the folder is gone.
std::filesystem::path startFolder(const Session& session, FileKind kind);

// Notes the folder of `file` as the last one used for `kind` (an imported workbook dropped
// on a window, too).
void rememberFolder(const Session& session, FileKind kind, const std::filesystem::path& file);

// The dialogs, started in startFolder(); the folder of the chosen file is remembered.
// `filter` as "description|pattern|…" (parseFileFilters).
std::optional<std::filesystem::path> chooseFileToOpen(Session& session, FileKind kind,
                                                      std::string_view filter);
std::optional<std::filesystem::path> chooseFileToSave(Session& session, FileKind kind,
                                                      std::string_view filter,
                                                      std::string_view defaultExtension,
                                                      std::string_view initialName);

}  // namespace qv
