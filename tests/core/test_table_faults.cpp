// What the user hears when a data file is damaged, the disk is full while the files are
// first written, or an export's target may not be written; and that nothing is lost then.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/files.h"
#include "session/ranked_roster.h"
#include "startup/provision.h"
#include "support/failing_writes.h"
#include "support/temp_dir.h"
#include "support/test_session.h"
#include "tables/schema.h"
#include "text/texts.h"
#include "xls/biff_reader.h"

namespace fs = std::filesystem;
using namespace qv;
using qv::testing::TestSession;

namespace {

std::vector<uint8_t> bytesOf(const fs::path& p) {
    std::vector<uint8_t> b;
    platform::readWholeFile(p, b);
    return b;
}

std::vector<uint8_t> bytes(const std::string& s) {
    return {s.begin(), s.end()};
}

// Three students divided into two classes, so that every command has something to work on.
void divided(TestSession& ts) {
    for (const char* n : {"1001", "1002", "1003"}) ts.addStudent(n);
    ts.divide("2");
}

// A table that exists but cannot be a table, whichever command meets it first: moved aside
// (kept, never deleted), an empty table put in its place, and the user told once which file
// it was and where the old one now is.
TEST(TableFaults, ADamagedTableIsKeptAsideReplacedAndNamedOnce) {
    std::vector<uint8_t> cutShort = tables::emptyTableImage(tables::TableKind::Ranked);
    cutShort.resize(10);  // shorter than a table's header
    struct Case {
        const char* what;
        tables::TableKind table;
        std::vector<uint8_t> damage;
        std::function<void(TestSession&)> run;
    };
    const Case cases[] = {
        {"a division table of junk, then a division", tables::TableKind::Division,
         bytes("not a table at all"), [](TestSession& ts) { ts.divide("2"); }},
        {"an empty division table file, then a class view",
         tables::TableKind::Division,
         {},
         [](TestSession& ts) { ts.view("1"); }},
        {"a division table of junk, then a hand move", tables::TableKind::Division, bytes("junk"),
         [](TestSession& ts) { commands::moveStudents(ts.session, ts.divisionGrid, {0}, 2); }},
        {"a ranked table cut short, then the ranked build", tables::TableKind::Ranked, cutShort,
         [](TestSession& ts) { buildRankedRoster(ts.session); }},
        {"a roster table of junk, then the ranked build", tables::TableKind::Roster,
         bytes("junk junk junk"), [](TestSession& ts) { buildRankedRoster(ts.session); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestSession ts;
        divided(ts);
        const std::string name(tables::fileNameOf(c.table));
        const fs::path table = ts.dir / name;
        ASSERT_TRUE(platform::writeWholeFile(table, c.damage));
        ts.dialogs.shown.clear();

        c.run(ts);

        const std::string told = std::string(texts::tableFiles::dataFile) + name +
                                 std::string(texts::tableFiles::damagedMovedTo) + name +
                                 ".damaged1" + std::string(texts::tableFiles::damagedReplaced);
        int times = 0;
        for (const auto& m : ts.dialogs.messages()) times += m.text == told;
        EXPECT_EQ(times, 1);
        EXPECT_EQ(bytesOf(ts.dir / (name + ".damaged1")), c.damage) << "the old file is kept";
        EXPECT_NE(tables::Table::open(table), nullptr) << "an empty table took its place";
    }
}

// On a full disk the first start writes nothing half: no file of zero bytes that a later
// start would take for a good one. Once there is room, the next start writes them all.
TEST(TableFaults, AFirstStartOnAFullDiskLeavesNoHalfFilesAndTheNextStartMendsIt) {
    qv::testing::TempDir dir;
    {
        qv::testing::FailingWrites full;
        startup::provision(dir.path());
        for (auto kind :
             {tables::TableKind::Roster, tables::TableKind::Ranked, tables::TableKind::Division})
            EXPECT_EQ(full.writesTo(std::string(tables::fileNameOf(kind))), 1);
    }
    for (const auto& entry : fs::directory_iterator(dir.path())) {
        EXPECT_GT(fs::file_size(entry.path()), 0u) << entry.path();
        EXPECT_FALSE(platform::isTemporaryName(entry.path().filename())) << entry.path();
    }
    startup::provision(dir.path());
    for (auto kind :
         {tables::TableKind::Roster, tables::TableKind::Ranked, tables::TableKind::Division})
        EXPECT_NE(tables::Table::open(dir / std::string(tables::fileNameOf(kind))), nullptr);
    bool templateRead = false;
    for (const auto& entry : fs::directory_iterator(dir.path()))
        if (entry.path().extension() == ".xls")
            templateRead = xls::readWorkbook(entry.path()).workbook.has_value();
    EXPECT_TRUE(templateRead);
}

// An export never writes over a file the user made read-only; a file it replaces keeps its
// permissions.
TEST(TableFaults, AnExportKeepsAReadOnlyTargetAndTheReplacedFilesPermissions) {
    TestSession ts;
    divided(ts);
    const fs::path locked = ts.dir / "locked.xls";
    ASSERT_TRUE(platform::writeWholeFile(locked, bytes("keep me")));
    fs::permissions(locked, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    ts.dialogs.files.push_back(locked);
    commands::exportDivisionGrid(ts.session);
    ASSERT_EQ(ts.dialogs.messages().size(), 1u);
    EXPECT_EQ(ts.dialogs.messages()[0].text.rfind(texts::exporting::failed, 0), 0u);
    fs::permissions(locked, fs::perms::owner_write, fs::perm_options::add);
    EXPECT_EQ(bytesOf(locked), bytes("keep me"));

#ifndef _WIN32
    const fs::path shared = ts.dir / "shared.xls";
    ASSERT_TRUE(platform::writeWholeFile(shared, bytes("old")));
    const auto mode = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read;
    fs::permissions(shared, mode);
    ts.dialogs.files.push_back(shared);
    commands::exportDivisionGrid(ts.session);
    EXPECT_NE(bytesOf(shared), bytes("old"));
    EXPECT_EQ(fs::status(shared).permissions() & fs::perms::all, mode);
#endif
}

}  // namespace
