/*
 * Runs the first-start provisioning against throwaway folders and checks what lands on disk. A
 * test prepares its own TempDir, calls startup::provision on it once or twice, and compares the
 * files byte for byte with the images that emptyTableImage and rosterTemplateImage build in
 * memory. The cases cover an empty folder, files already present in some state, a directory in a
 * file's place, and a path where nothing can be created.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <vector>

#include "platform/files.h"
#include "startup/provision.h"
#include "support/temp_dir.h"
#include "tables/schema.h"
#include "tables/store.h"
#include "tables/table.h"
#include "xls/roster_template.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace fs = std::filesystem;
using namespace qv;
using qv::testing::TempDir;

namespace {

#ifdef _WIN32
// A path whose attributes can't be read counts as not hidden, so a missing file fails the
// EXPECT_TRUE checks but would pass an EXPECT_FALSE.
bool hidden(const fs::path& p) {
    const DWORD a = GetFileAttributesW(p.c_str());
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_HIDDEN);
}
#endif

// A failed read marks the test as failed but doesn't stop it; the caller's comparison still runs
// on whatever b holds.
std::vector<uint8_t> bytesOf(const fs::path& p) {
    std::vector<uint8_t> b;
    EXPECT_TRUE(platform::readWholeFile(p, b)) << p;
    return b;
}

const tables::TableKind kTables[] = {tables::TableKind::Division, tables::TableKind::Roster,
                                     tables::TableKind::Ranked};

fs::path tablePath(const TempDir& dir, tables::TableKind kind) {
    return dir / std::string(tables::fileNameOf(kind));
}

TEST(Provision, FirstStartWritesEveryTable) {
    TempDir dir;
    startup::provision(dir.path());
    for (auto kind : kTables) {
        const auto p = tablePath(dir, kind);
        ASSERT_TRUE(fs::is_regular_file(p)) << p;
        // The literal size checks the format independently of emptyTableImage, which the next line
        // relies on.
        EXPECT_EQ(fs::file_size(p), 692u);
        EXPECT_EQ(bytesOf(p), tables::emptyTableImage(kind));
    }
    // The order the files are provisioned in.
    ASSERT_GE(startup::dataFiles().size(), 3u);
    EXPECT_EQ(startup::dataFiles()[0].name, "fenban.edb");
    EXPECT_EQ(startup::dataFiles()[1].name, "xinxi.edb");
    EXPECT_EQ(startup::dataFiles()[2].name, "banji.edb");
    // Then the roster template, not hidden, holding the template image.
    ASSERT_EQ(startup::dataFiles().size(), 4u);
    EXPECT_FALSE(startup::dataFiles()[3].hidden);
    // u8path takes the bytes as UTF-8 whatever the system code page is, so the literal has to be
    // compiled as UTF-8 for the name to match.
    const auto workbook = dir.path() / fs::u8path("\u5b66\u751f\u540d\u518c\u6a21\u677f.xls");
    EXPECT_EQ(bytesOf(workbook), xls::rosterTemplateImage());
#ifdef _WIN32
    EXPECT_FALSE(hidden(workbook));
#endif
}

// The three tables are hidden from the first start on, and stay hidden when a command
// rewrites them or a file is written over them.
TEST(Provision, TheThreeTablesAreHiddenAndStayHidden) {
#ifndef _WIN32
    GTEST_SKIP() << "the hidden attribute is a Windows file attribute";
#else
    TempDir dir;
    startup::provision(dir.path());
    for (auto kind : kTables) {
        const auto p = tablePath(dir, kind);
        EXPECT_TRUE(hidden(p)) << p;
        tables::TableStore store;
        ASSERT_TRUE(store.open(p));
        // The extra record makes the rewrite visible: the count of 1 read back below proves that
        // close() reached the disk.
        store.current()->appendBlankRecord();
        ASSERT_TRUE(store.close());
        EXPECT_TRUE(hidden(p)) << "after a rewrite: " << p;
        {
            // The inner braces end reread before the same path is written over.
            const auto reread = tables::Table::open(p);
            ASSERT_TRUE(reread) << p;
            EXPECT_EQ(reread->recordCount(), 1);
        }
        ASSERT_TRUE(platform::writeWholeFile(p, tables::emptyTableImage(kind))) << p;
        EXPECT_TRUE(hidden(p)) << "after a write over it: " << p;
        EXPECT_EQ(bytesOf(p), tables::emptyTableImage(kind));
    }
#endif
}

TEST(Provision, ExistingFilesAreNeverRewritten) {
    TempDir dir;
    startup::provision(dir.path());
    // A user's roster and a damaged ranked table stay exactly as they are.
    const std::vector<uint8_t> damaged = {'j', 'u', 'n', 'k'};
    platform::writeWholeFile(tablePath(dir, tables::TableKind::Ranked), damaged);
    auto roster = tables::emptyTableImage(tables::TableKind::Roster);
    // The length stays that of an empty table, so only a comparison of the contents can tell this
    // file from a fresh one.
    roster[20] = 0x99;
    platform::writeWholeFile(tablePath(dir, tables::TableKind::Roster), roster);
    fs::remove(tablePath(dir, tables::TableKind::Division));

    startup::provision(dir.path());
    EXPECT_EQ(bytesOf(tablePath(dir, tables::TableKind::Ranked)), damaged);
    EXPECT_EQ(bytesOf(tablePath(dir, tables::TableKind::Roster)), roster);
    EXPECT_EQ(bytesOf(tablePath(dir, tables::TableKind::Division)),
              tables::emptyTableImage(tables::TableKind::Division))
        << "only the deleted file is written again";
}

TEST(Provision, AFolderOfThatNameCountsAsExisting) {
    TempDir dir;
    // Division comes first in the provisioning order, so finding the roster file below also shows
    // that the directory doesn't stop the files after it.
    fs::create_directory(tablePath(dir, tables::TableKind::Division));
    startup::provision(dir.path());
    EXPECT_TRUE(fs::is_directory(tablePath(dir, tables::TableKind::Division)));
    EXPECT_TRUE(fs::is_regular_file(tablePath(dir, tables::TableKind::Roster)));
}

TEST(Provision, AnUnusableFolderIsSilent) {
    TempDir dir;
    // A "folder" below a regular file: nothing can be created there, not even by root.
    platform::writeWholeFile(dir / "plain", std::vector<uint8_t>{1});
    const fs::path unusable = dir / "plain" / "app";
    startup::provision(unusable);  // must not throw or crash
    for (auto kind : kTables)
        EXPECT_FALSE(platform::exists(unusable / std::string(tables::fileNameOf(kind))));
}

}  // namespace
