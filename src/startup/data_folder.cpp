/*
 * Settles which folder holds the data files and words the texts that name it. chooseDataFolder()
 * works only from its inputs, apart from looking for the marker and making the folder;
 * dataFolderOfThisProgram() feeds it the real platform values. The resulting kind travels with the
 * path, and startNote() reads it to decide whether to speak.
 */
#include "startup/data_folder.h"

#include <system_error>

#include "platform/files.h"
#include "text/texts.h"

namespace fs = std::filesystem;

namespace qv::startup {

bool isInstalled(const fs::path& programDir) {
    const std::string marker(kInstalledMarker);
    // With the program in /usr/bin, the second place looked at is /usr/lib/quorvel.
    return platform::exists(programDir / marker) ||
           platform::exists(programDir.parent_path() / "lib" / "quorvel" / marker);
}

DataFolder chooseDataFolder(const DataFolderInputs& in) {
    if (!in.chosen.empty()) return {in.chosen, DataFolderKind::Chosen};
    DataFolderKind kind = DataFolderKind::ProgramFolder;
    // The marker is tested first, so an installed program is never probed for writing. Without a
    // canWrite function the folder counts as writable.
    if (isInstalled(in.programDir))
        kind = DataFolderKind::Installed;
    else if (in.canWrite && !in.canWrite(in.programDir))
        kind = DataFolderKind::ProgramFolderReadOnly;
    // Lacking a user folder, the kind becomes ProgramFolder even if the probe failed, so
    // startNote() stays silent.
    if (kind == DataFolderKind::ProgramFolder || in.userDataFolder.empty())
        return {in.programDir, DataFolderKind::ProgramFolder};
    std::error_code ec;
    fs::create_directories(in.userDataFolder, ec);  // a failure shows when a table is written
    return {in.userDataFolder, kind};
}

DataFolder dataFolderOfThisProgram(const fs::path& chosen) {
    return chooseDataFolder({platform::programDirectory(), chosen, platform::userDataFolder(),
                             platform::canCreateFilesIn});
}

std::string_view version() {
    return QV_VERSION;
}

std::string aboutText(const DataFolder& folder) {
    return "Quorvel " + std::string(texts::dataFolder::version) + std::string(version()) + "\r\n" +
           std::string(texts::dataFolder::folder) + platform::pathToText(folder.path);
}

std::string helpText(const DataFolder& folder) {
    return std::string(texts::help::page) + "\r\n" + aboutText(folder);
}

std::string startNote(const DataFolder& folder) {
    if (folder.kind != DataFolderKind::ProgramFolderReadOnly) return {};
    return std::string(texts::dataFolder::programFolderReadOnly) +
           platform::pathToText(folder.path);
}

}  // namespace qv::startup
