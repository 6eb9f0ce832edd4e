// Where the data files live. A portable program (a copied folder, a build) keeps them beside
// itself; an installed one (marked by its installer) in the user's own data folder, as does a
// portable program whose folder cannot be written. A folder the user names overrides both.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace qv::startup {

// The file an installer puts beside the program (Windows) or into lib/quorvel beside bin/
// (the Debian package) to mark the installation.
inline constexpr std::string_view kInstalledMarker = "quorvel.installed";

enum class DataFolderKind {
    Chosen,                 // named by the user (quorvel-cli --dir)
    ProgramFolder,          // beside the program
    Installed,              // the user's data folder, the program being installed
    ProgramFolderReadOnly,  // the user's data folder, the program's own not taking files
};

struct DataFolder {
    std::filesystem::path path;
    DataFolderKind kind;
};

struct DataFolderInputs {
    std::filesystem::path programDir;
    std::filesystem::path chosen;          // empty: none named
    std::filesystem::path userDataFolder;  // platform::userDataFolder()
    // Whether files can be made in the program folder (a seam for tests).
    std::function<bool(const std::filesystem::path&)> canWrite;
};

// True when the installer's marker lies beside the program or in ../lib/quorvel.
bool isInstalled(const std::filesystem::path& programDir);

// The folder by the rule above. A user data folder that is needed is made (with its parents);
// without one (no home at all) the program folder is used whatever it allows.
DataFolder chooseDataFolder(const DataFolderInputs& inputs);

// The rule for this program: its own folder, the real user data folder and write probe.
DataFolder dataFolderOfThisProgram(const std::filesystem::path& chosen = {});

// The program's version, "1.1".
std::string_view version();

// The 关于 window's text (GBK, lines ending in CRLF): the version and the data folder.
std::string aboutText(const DataFolder& folder);
// The help page (GBK, lines ended by CR LF), ending with the about text.
std::string helpText(const DataFolder& folder);
// What the program says once at start (GBK): that its own folder takes no files and where the
// data goes instead; empty for every other folder.
std::string startNote(const DataFolder& folder);

}  // namespace qv::startup
