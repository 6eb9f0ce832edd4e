// Where the data files live: beside a portable program, in the user's data folder for an
// installed one or one whose folder takes no files, in a folder the user names above all.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "platform/files.h"
#include "startup/data_folder.h"
#include "support/run_command.h"
#include "support/temp_dir.h"
#include "text/codec.h"

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;
using namespace qv;
using qv::testing::TempDir;

namespace {

void touch(const fs::path& p) {
    fs::create_directories(p.parent_path());
    std::ofstream(p) << "installed\n";
}

std::vector<std::string> namesIn(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder))
        names.push_back(qv::testing::utf8(e.path().filename()));
    std::sort(names.begin(), names.end());
    return names;
}

struct RuleCase {
    const char* name;
    const char* marker;  // relative to the program folder; empty: none
    bool programFolderWritable;
    bool chosen;
    bool hasUserFolder;
    startup::DataFolderKind kind;
    bool inUserFolder;  // else the program folder (or the chosen one)
};

const RuleCase kRuleCases[] = {
    {"PortableWritable", "", true, false, true, startup::DataFolderKind::ProgramFolder, false},
    {"PortableReadOnly", "", false, false, true, startup::DataFolderKind::ProgramFolderReadOnly,
     true},
    {"InstalledMarkerBeside", "quorvel.installed", true, false, true,
     startup::DataFolderKind::Installed, true},
    {"InstalledMarkerInLib", "../lib/quorvel/quorvel.installed", true, false, true,
     startup::DataFolderKind::Installed, true},
    {"OtherFileIsNoMarker", "installed", true, false, true, startup::DataFolderKind::ProgramFolder,
     false},
    {"ChosenOverridesInstalled", "quorvel.installed", true, true, true,
     startup::DataFolderKind::Chosen, false},
    {"ChosenOverridesReadOnly", "", false, true, true, startup::DataFolderKind::Chosen, false},
    // Without any home the program folder is the only place left.
    {"ReadOnlyWithoutHome", "", false, false, false, startup::DataFolderKind::ProgramFolder, false},
};

TEST(DataFolder, TheRuleByCase) {
    for (const RuleCase& c : kRuleCases) {
        SCOPED_TRACE(c.name);
        TempDir root;
        const fs::path program = root / "bin";
        fs::create_directories(program);
        if (*c.marker) touch(program / c.marker);
        const fs::path user = root / "home" / "quorvel";
        const fs::path chosen = root / "chosen";
        std::vector<fs::path> probed;
        const startup::DataFolder got =
            startup::chooseDataFolder({program, c.chosen ? chosen : fs::path{},
                                       c.hasUserFolder ? user : fs::path{}, [&](const fs::path& p) {
                                           probed.push_back(p);
                                           return c.programFolderWritable;
                                       }});
        EXPECT_EQ(got.kind, c.kind);
        EXPECT_EQ(got.path, c.chosen ? chosen : c.inUserFolder ? user : program);
        // The user's folder is made when it is used, and only then.
        EXPECT_EQ(fs::is_directory(user), c.inUserFolder);
        // The note at start names the folder, and is given for a read-only program folder alone.
        const std::string note = startup::startNote(got);
        EXPECT_EQ(note.empty(), c.kind != startup::DataFolderKind::ProgramFolderReadOnly);
        if (!note.empty()) {
            EXPECT_NE(note.find(platform::pathToText(user)), std::string::npos);
        }
        // An installed program or a chosen folder never probes the program folder with a write.
        if (c.kind == startup::DataFolderKind::Installed || c.chosen) {
            EXPECT_TRUE(probed.empty());
        }
    }
}

TEST(DataFolder, AboutTextShowsVersionAndFolder) {
    const std::string text =
        startup::aboutText({fs::u8path(u8"/学年/数据"), startup::DataFolderKind::Chosen});
    EXPECT_NE(text.find(std::string(startup::version())), std::string::npos);
    EXPECT_NE(text.find(platform::pathToText(fs::u8path(u8"/学年/数据"))), std::string::npos);
    EXPECT_NE(text.find("\r\n"), std::string::npos);
}

TEST(DataFolder, WriteProbe) {
    TempDir dir;
    EXPECT_TRUE(platform::canCreateFilesIn(dir.path()));
    EXPECT_TRUE(fs::is_empty(dir.path())) << "the probe leaves nothing behind";
    // A folder that does not exist (its parent being a file) takes nothing, whoever runs it.
    touch(dir / "file");
    EXPECT_FALSE(platform::canCreateFilesIn(dir / "file" / "sub"));
#ifndef _WIN32
    // A folder without write permission, for a user the permission binds (not root).
    const fs::path locked = dir / "locked";
    fs::create_directories(locked);
    fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec);
    if (geteuid() != 0) {
        EXPECT_FALSE(platform::canCreateFilesIn(locked));
    }
    fs::permissions(locked, fs::perms::owner_all);
#endif
}

#ifdef _WIN32
void setEnv(const wchar_t* name, const fs::path& value) {
    _wputenv_s(name, value.wstring().c_str());
}
#else
void setEnv(const char* name, const fs::path& value) {
    setenv(name, value.c_str(), 1);
}
#endif

TEST(DataFolder, UserDataFolderFromTheEnvironment) {
    TempDir home;
#ifdef _WIN32
    setEnv(L"LOCALAPPDATA", home / u8"本地");
    EXPECT_EQ(platform::userDataFolder(), home / u8"本地" / "Quorvel");
#else
    setEnv("HOME", home.path());
    setEnv("XDG_DATA_HOME", home / u8"数据");
    EXPECT_EQ(platform::userDataFolder(), home / u8"数据" / "quorvel");
    setEnv("XDG_DATA_HOME", "relative/is/ignored");
    EXPECT_EQ(platform::userDataFolder(), home / ".local" / "share" / "quorvel");
    unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(platform::userDataFolder(), home / ".local" / "share" / "quorvel");
#endif
}

// A command line through the system's shell; cmd.exe takes away the outer pair of quotes when
// there are more than two.
std::pair<int, std::string> run(const std::string& command) {
#ifdef _WIN32
    return qv::testing::runCommand("\"" + command + "\"");
#else
    return qv::testing::runCommand(command);
#endif
}

// The command line installed: a copy of it beside the installer's marker keeps its data in
// the user's folder and leaves its own folder as the installer made it; --dir still wins.
TEST(DataFolder, InstalledCommandLineKeepsDataInTheUserFolder) {
    TempDir root;
    const fs::path program = root / "Program Files" / "Quorvel";
    fs::create_directories(program);
    const fs::path cli = program / fs::path(QV_CLI).filename();
    fs::copy_file(QV_CLI, cli);
    touch(program / "quorvel.installed");
#ifdef _WIN32
    setEnv(L"LOCALAPPDATA", root / u8"用户");
    const fs::path user = root / u8"用户" / "Quorvel";
#else
    setEnv("XDG_DATA_HOME", root / u8"用户");
    const fs::path user = root / u8"用户" / "quorvel";
#endif
    const std::string exe = qv::testing::shellQuote(cli);
    const auto version = run(exe + " --version");
    ASSERT_EQ(version.first, 0) << version.second;
    EXPECT_NE(version.second.find(std::string(startup::version())), std::string::npos);
    EXPECT_NE(version.second.find(qv::testing::utf8(user)), std::string::npos) << version.second;

    const fs::path workbook = user / u8"学生名册模板.xls";
    const auto job =
        run(exe + " --pins none.ini import " + qv::testing::shellQuote(workbook) + " divide 2");
    ASSERT_EQ(job.first, 0) << job.second;
    EXPECT_GT(fs::file_size(user / "fenban.edb"), 692u) << "the division is in the user's folder";
    EXPECT_EQ(namesIn(program),
              (std::vector<std::string>{cli.filename().string(), "quorvel.installed"}));

    const fs::path chosen = root / "chosen";
    const auto overridden = run(exe + " --dir " + qv::testing::shellQuote(chosen) + " --version");
    EXPECT_NE(overridden.second.find(qv::testing::utf8(chosen)), std::string::npos)
        << overridden.second;
}

}  // namespace
