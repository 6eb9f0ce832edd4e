#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "import/value_text.h"
#include "platform/files.h"
#include "session/commands.h"
#include "session/file_choice.h"
#include "session/import_window.h"
#include "session/ranked_roster.h"
#include "support/failing_writes.h"
#include "support/test_session.h"
#include "text/codec.h"
#include "text/texts.h"
#include "xls/biff_reader.h"
#include "xls/biff_writer.h"
#include "xls/workbook_file.h"

using namespace qv;
using qv::testing::TestSession;
using Strings = std::vector<std::string>;

namespace {

const std::string kBoy = "\xC4\xD0", kGirl = "\xC5\xAE";
const Strings kTitles = {"\xD1\xA7\xBA\xC5",
                         "\xD0\xD5\xC3\xFB",
                         "\xD0\xD4\xB1\xF0",
                         "\xD6\xB8\xB1\xEA\xB7\xD6\xCA\xFD\xD2\xBB",
                         "\xD6\xB8\xB1\xEA\xB7\xD6\xCA\xFD\xB6\xFE",
                         "\xD6\xB8\xB1\xEA\xB7\xD6\xCA\xFD\xC8\xFD",
                         "\xD7\xDC\xB7\xD6"};
const std::string kRemark = "\xB1\xB8\xD7\xA2";  // 备注

struct FakeWindow : ImportWindowControls {
    bool progressVisible = true, blocks = false, startEnabled = true, closed = false;
    std::vector<int32_t> positions;
    int pausedMs = 0;
    void setProgressVisible(bool v) override { progressVisible = v; }
    void setProgressBlocks() override { blocks = true; }
    void setProgress(int32_t p) override { positions.push_back(p); }
    void setStartEnabled(bool e) override { startEnabled = e; }
    void pause(int ms) override { pausedMs += ms; }
    void closeWindow() override { closed = true; }
};

// The import window over memory controls, wired as the dialog wires its controls.
struct Window {
    MemoryText workbookPath, tablePath, caption;
    MemoryCheckList columns, fields;
    FakeWindow window;
    ImportWindow logic;
    explicit Window(Session& s)
        : logic(s, ImportControls{workbookPath, tablePath, caption, columns, fields, window}) {
        tablePath.onChanged = [this] { logic.tablePathChanged(); };
    }
    Strings columnTitles() const {
        Strings out;
        for (const auto& i : columns.items) out.push_back(i.text);
        return out;
    }
};

using Cells = std::vector<std::vector<xls::OutCell>>;

xls::OutCell t(const std::string& s) {
    return xls::OutCell::makeText(s);
}
xls::OutCell n(double v) {
    return xls::OutCell::makeNumber(v);
}

std::vector<xls::OutCell> titleRow(const Strings& titles) {
    std::vector<xls::OutCell> row;
    for (const auto& s : titles) row.push_back(t(s));
    return row;
}

std::filesystem::path writeBook(const TestSession& ts, const std::vector<xls::OutSheet>& sheets,
                                const std::string& name = "book.xls") {
    const auto result = xls::writeWorkbook(sheets);
    EXPECT_EQ(result.error, xls::WriteError::None);
    const auto path = ts.dir / name;
    platform::writeWholeFile(path, result.bytes);
    return path;
}

// A workbook in the roster template's layout.
std::filesystem::path rosterBook(const TestSession& ts, const Cells& students,
                                 const Strings& titles = kTitles) {
    Cells rows = {titleRow(titles)};
    rows.insert(rows.end(), students.begin(), students.end());
    return writeBook(ts, {{"Sheet1", rows}});
}

// The import command with the window driven by `actions`.
void runImport(TestSession& ts, Window& w, const std::function<void()>& actions) {
    commands::importRoster(ts.session, [&] {
        w.logic.created();
        actions();
    });
}

TEST(Import, ATemplateWorkbookOfThreeStudents) {
    TestSession ts;
    ts.divisionGrid.insertRow(0);
    ts.statistics.setText("old statistics");
    const auto book =
        rosterBook(ts, {{t("001"), t("A"), t(kBoy), n(80), n(70), n(85), n(235)},
                        {t("002"), t("B"), t(kGirl), n(81), n(71), n(95), n(247)},
                        {t("003"), t("C"), t(kBoy), n(82), n(72), n(85.5), n(239.5)}});
    ts.dialogs.files.push_back(book);
    Window w(ts.session);
    runImport(ts, w, [&] {
        EXPECT_FALSE(w.window.progressVisible);
        EXPECT_EQ(w.tablePath.text(), platform::pathToText(ts.session.paths.roster()));
        EXPECT_EQ(w.fields.count(), 8);
        EXPECT_EQ(w.fields.itemText(7), "\xB0\xE0\xBC\xB6");
        w.logic.chooseWorkbook();
        EXPECT_EQ(w.columnTitles(), kTitles);
        for (const auto& i : w.columns.items) EXPECT_TRUE(i.checked);
        w.logic.startImport();
    });
    EXPECT_EQ(ts.dialogs.shown[0].kind, "open");
    // Excel 工作簿 (*.xls *.xlsx), CSV (*.csv *.txt), 所有文件 (*.*)
    EXPECT_EQ(ts.dialogs.shown[0].text,
              "Excel "
              "\xB9\xA4\xD7\xF7\xB2\xBE|*.xls;*.xlsx|CSV|*.csv;*.txt|"
              "\xCB\xF9\xD3\xD0\xCE\xC4\xBC\xFE|*.*");
    const auto msgs = ts.dialogs.messages();
    ASSERT_EQ(msgs.size(), 1u);
    EXPECT_EQ(msgs[0].kind, "okCancel");
    EXPECT_EQ(msgs[0].caption, "\xB5\xBC\xC8\xEB\xB3\xC9\xB9\xA6");
    EXPECT_EQ(
        msgs[0].text,
        "\xB5\xBC\xC8\xEB\xB3\xC9\xB9\xA6\xA3\xA1\xB9\xB2\xB5\xBC\xC8\xEB\xBC\xC7\xC2\xBC\xA3\xBA"
        "3"
        "\xCC\xF5\xA3\xAC\xBF\xC9\xD2\xD4\xB5\xE3\xBB\xF7\xC1\xA2\xBC\xB4\xB7\xD6\xB0\xE0\xB0\xB4"
        "\xC5\xA5\xBD\xF8\xD0\xD0\xB7\xD6\xB0\xE0\xC1\xCB\xA1\xA3");
    EXPECT_TRUE(w.window.closed);
    EXPECT_TRUE(w.window.startEnabled);
    EXPECT_TRUE(w.window.blocks);
    EXPECT_EQ(w.window.positions,
              (std::vector<int32_t>{10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 100}));
    EXPECT_EQ(w.window.pausedMs, 1000);
    EXPECT_EQ(w.caption.text(),
              "\xD5\xFD\xD4\xDA\xB5\xBC\xC8\xEB\xCA\xFD\xBE\xDD\xA3\xAC\xC7\xEB\xC9\xD4\xB5\xC8\xA1"
              "\xAD\xA1\xAD");

    const auto roster = TestSession::records(ts.session.paths.roster());
    ASSERT_EQ(roster.size(), 3u);
    EXPECT_EQ(roster[2], (Strings{"003", "C", kBoy, "82", "72", "85.5", "239.5", ""}));
    // The division results are cleared and the working grid shows the ranked students.
    EXPECT_EQ(ts.divisionGrid.rowCount(), 0);
    EXPECT_EQ(ts.statistics.text(), "");
    const auto grid = TestSession::rowsOf(ts.working);
    ASSERT_EQ(grid.size(), 3u);
    EXPECT_EQ(grid[0][0], "003");
    EXPECT_EQ(grid[1][0], "001");
    EXPECT_EQ(grid[2][0], "002");
    EXPECT_EQ(grid[0][5], "85");
}

TEST(Import, UncheckedAndUnknownColumnsAreNotWritten) {
    TestSession ts;
    Strings titles = kTitles;
    titles.push_back(kRemark);
    const auto book = rosterBook(
        ts, {{t("1"), t("A"), t(kBoy), n(85), n(85.5), n(1e-3), n(99), t("note")}}, titles);
    ts.dialogs.files.push_back(book);
    Window w(ts.session);
    runImport(ts, w, [&] {
        w.logic.chooseWorkbook();
        ASSERT_EQ(w.columns.count(), 8);
        w.columns.setChecked(6, false);  // 总分
        w.logic.startImport();
    });
    EXPECT_EQ(TestSession::records(ts.session.paths.roster()),
              (std::vector<Strings>{{"1", "A", kBoy, "85", "85.5", "0.001", "", ""}}));
    EXPECT_EQ(ts.dialogs.messages().size(), 1u) << "the unknown title causes no message";
}

// What an import that does not run leaves alone: every table file and every control.
struct Snapshot {
    std::vector<uint8_t> roster, ranked, division;
    std::vector<Strings> working, divisionGrid, classGrid;
    std::string statistics, status;

    explicit Snapshot(const TestSession& ts) {
        platform::readWholeFile(ts.session.paths.roster(), roster);
        platform::readWholeFile(ts.session.paths.ranked(), ranked);
        platform::readWholeFile(ts.session.paths.division(), division);
        working = TestSession::rowsOf(ts.working);
        divisionGrid = TestSession::rowsOf(ts.divisionGrid);
        classGrid = TestSession::rowsOf(ts.classGrid);
        statistics = ts.statistics.text();
        status = ts.status.text();
    }
    bool operator==(const Snapshot&) const = default;
};

// A session after an import, a division and a class view.
void divided(TestSession& ts) {
    ts.setRoster({{"1", "A", kBoy, "1", "2", "3", "4"}, {"2", "B", kGirl, "1", "2", "5", "4"}});
    buildRankedRoster(ts.session);
    ts.divide("2");
    ts.view("1");
    ASSERT_EQ(ts.classGrid.rowCount(), 1);
    ts.dialogs.shown.clear();
}

TEST(Import, LeavingTheWindowChangesNothing) {
    TestSession ts;
    divided(ts);
    const Snapshot before(ts);
    Window w(ts.session);
    runImport(ts, w, [] {});  // 退出 right away
    EXPECT_TRUE(Snapshot(ts) == before);
    EXPECT_TRUE(ts.dialogs.messages().empty());
    EXPECT_EQ(ts.session.store.current(), nullptr) << "the roster the window opened was let go";
}

TEST(Import, AWorkbookThatCannotBeReadSaysWhyAndChangesNothing) {
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;  // empty: no such file
        std::string reason;          // UTF-8; empty: whatever the reader says
    };
    // 40 students, the fifth line's last field opened by a quote that never closes.
    std::string unclosed = "学号,姓名,总分\n";
    for (int i = 1; i <= 40; ++i)
        unclosed += std::to_string(1300 + i) + ",学生" + std::to_string(i) + "," +
                    (i == 4 ? "\"1306" : "90") + "\n";
    const Case cases[] = {
        {"not a workbook", {0x00, 0x01, 'h', 'i'}, {}},  // and no text either (that would be CSV)
        {"a file that does not exist", {}, {}},
        {"a CSV quote that never closes",
         {unclosed.begin(), unclosed.end()},
         "CSV文件第5行开始的带引号的内容没有结束引号，其后的内容无法读取，请补上引号后再试"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestSession ts;
        divided(ts);
        const auto file = ts.dir / "notes.xls";
        if (!c.bytes.empty()) platform::writeWholeFile(file, c.bytes);
        const Snapshot before(ts);
        ts.dialogs.files.push_back(file);
        Window w(ts.session);
        runImport(ts, w, [&] {
            w.logic.chooseWorkbook();
            // The column list shows one empty column, checked; no message yet.
            ASSERT_EQ(w.columns.count(), 1);
            EXPECT_EQ(w.columns.itemText(0), "");
            EXPECT_TRUE(w.columns.checked(0));
            EXPECT_TRUE(ts.dialogs.messages().empty());
            w.logic.startImport();
        });
        const auto msgs = ts.dialogs.messages();
        ASSERT_EQ(msgs.size(), 1u) << "no closing message after a failed connection";
        EXPECT_EQ(msgs[0].kind, "message");
        // 连接失败, then the reason the reader gives (the same as the command line's cells).
        EXPECT_EQ(msgs[0].text, "\xC1\xAC\xBD\xD3\xCA\xA7\xB0\xDC\r\n" +
                                    (c.reason.empty() ? xls::describe(xls::readWorkbookFile(file))
                                                      : text::utf8ToGbk(c.reason)));
        EXPECT_EQ(msgs[0].caption, "\xD0\xC5\xCF\xA2\xA3\xBA");
        // Nothing was imported: no progress plays as though something were.
        EXPECT_TRUE(w.window.positions.empty());
        EXPECT_EQ(w.window.pausedMs, 0);
        EXPECT_EQ(w.caption.text(), "");
        EXPECT_TRUE(w.window.startEnabled);
        EXPECT_TRUE(w.window.closed);
        EXPECT_TRUE(Snapshot(ts) == before);
    }
}

// A roster that could not be saved leaves the old one whole, and the next import replaces it:
// never the old students and the new ones together.
TEST(Import, AFailedRosterWriteNeitherLosesNorDoublesStudents) {
    TestSession ts;
    ts.setRoster({{"901", "old"}, {"902", "old"}});
    const auto before = TestSession::records(ts.session.paths.roster());
    const auto book = rosterBook(ts, {{t("001"), t("A"), t(kBoy), n(80), n(70), n(85), n(235)},
                                      {t("002"), t("B"), t(kGirl), n(81), n(71), n(95), n(247)},
                                      {t("003"), t("C"), t(kBoy), n(82), n(72), n(85), n(239)}});
    auto importBook = [&] {
        ts.dialogs.files.push_back(book);
        Window w(ts.session);
        runImport(ts, w, [&] {
            w.logic.chooseWorkbook();
            w.logic.startImport();
        });
    };
    {
        qv::testing::FailingWrites full(platform::WriteError::DiskFull, 1, 1, "xinxi.edb");
        importBook();
        EXPECT_EQ(full.writesTo("xinxi.edb"), 1) << "the roster is written once, at the end";
    }
    EXPECT_EQ(TestSession::records(ts.session.paths.roster()), before);
    ASSERT_FALSE(ts.dialogs.messages().empty());
    EXPECT_EQ(ts.dialogs.messages()[0].text.rfind(texts::import::rosterNotSaved, 0), 0u);

    importBook();
    const auto after = TestSession::records(ts.session.paths.roster());
    ASSERT_EQ(after.size(), 3u);
    EXPECT_EQ(after[0][0], "001");
    EXPECT_EQ(after[2][0], "003");
}

// The roster and the ranked table are written while the progress animation plays; what could
// not be written is said afterwards, in the order the steps have: the count of imported
// students first, then what went wrong with the ranked table. A roster that was not written
// leads to no ranked table at all.
TEST(Import, WhatTheRunCouldNotWriteIsSaidAfterTheCountInTheUsualOrder) {
    enum class Fault { None, RankedDiskFull, RankedDamaged, RosterDiskFull };
    struct Case {
        const char* what;
        Fault fault;
        std::vector<std::string> messageStarts;  // each message in order, by its start
        int workingRows;                         // after the import
        bool rankedChanged;                      // banji.edb holds other bytes afterwards
    };
    const std::string done(texts::import::doneBeforeCount);
    const std::string damaged = std::string(texts::tableFiles::dataFile) + "banji.edb" +
                                std::string(texts::tableFiles::damagedMovedTo);
    const Case cases[] = {
        {"every write succeeds", Fault::None, {done}, 3, true},
        {"the ranked table's disk is full",
         Fault::RankedDiskFull,
         {done, std::string(texts::import::rankedNotSaved)},
         0,
         false},
        {"the ranked table is damaged", Fault::RankedDamaged, {done, damaged}, 3, true},
        {"the roster's disk is full",
         Fault::RosterDiskFull,
         {std::string(texts::import::rosterNotSaved)},
         2,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestSession ts;
        divided(ts);  // two students ranked and divided
        if (c.fault == Fault::RankedDamaged)
            platform::writeWholeFile(ts.session.paths.ranked(), std::vector<uint8_t>{'x', 'y'});
        std::vector<uint8_t> rankedBefore;
        platform::readWholeFile(ts.session.paths.ranked(), rankedBefore);
        const auto book =
            rosterBook(ts, {{t("001"), t("A"), t(kBoy), n(80), n(70), n(85), n(235)},
                            {t("002"), t("B"), t(kGirl), n(81), n(71), n(95), n(247)},
                            {t("003"), t("C"), t(kBoy), n(82), n(72), n(86), n(239)}});
        std::optional<qv::testing::FailingWrites> full;
        if (c.fault == Fault::RankedDiskFull)
            full.emplace(platform::WriteError::DiskFull, 1, INT_MAX, "banji.edb");
        if (c.fault == Fault::RosterDiskFull)
            full.emplace(platform::WriteError::DiskFull, 1, INT_MAX, "xinxi.edb");
        ts.dialogs.files.push_back(book);
        Window w(ts.session);
        runImport(ts, w, [&] {
            w.logic.chooseWorkbook();
            w.logic.startImport();
        });
        if (c.fault == Fault::RosterDiskFull) {
            EXPECT_EQ(full->writesTo("banji.edb"), 0);
        }
        full.reset();

        const auto msgs = ts.dialogs.messages();
        ASSERT_EQ(msgs.size(), c.messageStarts.size());
        for (std::size_t k = 0; k < msgs.size(); ++k)
            EXPECT_EQ(msgs[k].text.rfind(c.messageStarts[k], 0), 0u) << msgs[k].text;
        EXPECT_EQ(w.window.pausedMs, 1000);
        EXPECT_TRUE(w.window.closed);
        const auto working = TestSession::rowsOf(ts.working);
        ASSERT_EQ(static_cast<int>(working.size()), c.workingRows);
        if (c.workingRows == 3) {
            EXPECT_EQ(working[0][0], "003");  // boys by score, then the girl
            EXPECT_EQ(working[1][0], "001");
            EXPECT_EQ(working[2][0], "002");
            EXPECT_EQ(TestSession::records(ts.session.paths.ranked()).size(), 3u);
        }
        std::vector<uint8_t> rankedAfter;
        platform::readWholeFile(ts.session.paths.ranked(), rankedAfter);
        EXPECT_EQ(rankedAfter != rankedBefore, c.rankedChanged);
    }
}

TEST(Import, ARosterThatDoesNotStartInColumnA) {
    TestSession ts;
    Cells rows = {titleRow(kTitles), {t("1"), t("A"), t(kBoy), n(1), n(2), n(3), n(6)}};
    for (auto& row : rows) row.insert(row.begin(), xls::OutCell{});  // column A left empty
    const auto book = writeBook(ts, {{"Sheet1", rows}});
    ts.dialogs.files.push_back(book);
    Window w(ts.session);
    runImport(ts, w, [&] {
        w.logic.chooseWorkbook();
        EXPECT_EQ(w.columnTitles(), kTitles) << "titles of B to H, 总分 included";
        w.logic.startImport();
    });
    EXPECT_EQ(TestSession::records(ts.session.paths.roster()),
              (std::vector<Strings>{{"1", "A", kBoy, "1", "2", "3", "6", ""}}));
}

// The run reads the rows of the workbook the listing read only while its file keeps the size
// and modification time it had then; a workbook changed in between is read again.
TEST(Import, TheRunReadsAWorkbookChangedAfterTheListingAgain) {
    using Clock = std::filesystem::file_time_type::clock;
    struct Case {
        const char* what;
        const char* id;                 // the first student when 开始 is clicked
        int students;                   // in the workbook when 开始 is clicked
        std::chrono::seconds moveTime;  // from the listing's modification time
        const char* importedId;
        std::size_t imported;
    };
    const Case cases[] = {
        {"unchanged", "001", 1, std::chrono::seconds(0), "001", 1},
        {"same size, later time", "009", 1, std::chrono::seconds(5), "009", 1},
        {"other size, same time", "009", 200, std::chrono::seconds(0), "009", 200},
        {"other size, earlier time", "009", 200, std::chrono::seconds(-5), "009", 200},
        // Size and time as at the listing: taken as unchanged, the listing's rows are imported.
        {"same size and time", "009", 1, std::chrono::seconds(0), "001", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestSession ts;
        const auto students = [](const char* id, int count) {
            Cells rows{{t(id), t("A"), t(kBoy), n(80), n(70), n(85), n(235)}};
            for (int i = 1; i < count; ++i)
                rows.push_back({t(std::to_string(1000 + i)), t("B"), t(kGirl), n(i)});
            return rows;
        };
        const auto book = rosterBook(ts, students("001", 1));
        const auto listed = Clock::now() - std::chrono::hours(1);
        std::filesystem::last_write_time(book, listed);
        const auto listedSize = std::filesystem::file_size(book);
        ts.dialogs.files.push_back(book);
        Window w(ts.session);
        runImport(ts, w, [&] {
            w.logic.chooseWorkbook();
            ASSERT_EQ(rosterBook(ts, students(c.id, c.students)), book);
            ASSERT_EQ(std::filesystem::file_size(book) == listedSize, c.students == 1);
            std::filesystem::last_write_time(book, listed + c.moveTime);
            w.logic.startImport();
        });
        const auto records = TestSession::records(ts.session.paths.roster());
        ASSERT_EQ(records.size(), c.imported);
        EXPECT_EQ(records[0][0], c.importedId);
    }
}

TEST(Import, TitlesFromTheFirstSheetRowsFromSheet1) {
    TestSession ts;
    const auto book = writeBook(ts, {{"Other", {titleRow({"X", "Y"}), {t("no"), t("no")}}},
                                     {"SHEET1", {titleRow(kTitles), {t("7"), t("S")}}}});
    ts.dialogs.files.push_back(book);
    Window w(ts.session);
    runImport(ts, w, [&] {
        w.logic.chooseWorkbook();
        EXPECT_EQ(w.columnTitles(), (Strings{"X", "Y"}));
        w.logic.startImport();
    });
    // Column 1 is titled X, which names no field: the row is counted with blank fields.
    EXPECT_EQ(TestSession::records(ts.session.paths.roster()).size(), 1u);
    EXPECT_EQ(TestSession::records(ts.session.paths.roster())[0][0], "");
}

// A workbook saved by a real spreadsheet program: a note sheet first, then Sheet1 with three
// students (an empty cell in the second row).
TEST(Import, AWorkbookFromARealSpreadsheetProgram) {
    TestSession ts;
    ts.dialogs.files.push_back(std::filesystem::path(QV_TEST_DATA) / "xls-lo-roster.xls");
    Window w(ts.session);
    runImport(ts, w, [&] {
        w.logic.chooseWorkbook();
        EXPECT_EQ(w.columnTitles().size(), 1u) << "the first sheet's one column";
        // Its title names no field; import by the template's titles instead.
        w.columns.clear();
        for (int i = 0; i < 7; ++i) w.columns.addItem(kTitles[i], i + 1);
        w.logic.checkAll();
        w.logic.startImport();
    });
    const auto roster = TestSession::records(ts.session.paths.roster());
    ASSERT_EQ(roster.size(), 3u);
    EXPECT_EQ(roster[0],
              (Strings{"007", "\xD5\xC5\xC8\xFD", kBoy, "85", "85.5", "90", "260.5", ""}));
    EXPECT_EQ(roster[1][4], "") << "an empty cell imports as empty text";
}

TEST(Import, WithoutASheetNamedSheet1TheFirstSheetsRowsAreRead) {
    TestSession ts;
    const auto book = writeBook(ts, {{"Data", {titleRow(kTitles), {t("7"), t("A"), t(kBoy)}}},
                                     {"More", {titleRow({"X"}), {t("8")}}}});
    ts.dialogs.files.push_back(book);
    Window w(ts.session);
    runImport(ts, w, [&] {
        w.logic.chooseWorkbook();
        w.logic.startImport();
    });
    // The closing message, then the notice of the student without a 指标分数三.
    ASSERT_EQ(ts.dialogs.messages().size(), 2u);
    EXPECT_NE(ts.dialogs.messages()[0].text.find("\xA3\xBA"
                                                 "1\xCC\xF5"),
              std::string::npos)
        << "the closing message reports 1";
    EXPECT_EQ(
        ts.dialogs.messages()[1].text.rfind(std::string(texts::import::noScoreBeforeCount) + "1" +
                                                std::string(texts::import::noScoreAfterCount),
                                            0),
        0u);
    const auto roster = TestSession::records(ts.session.paths.roster());
    ASSERT_EQ(roster.size(), 1u);
    EXPECT_EQ(roster[0][0], "7");
}

TEST(Import, AnEmptyColumnListStillCountsEveryRow) {
    TestSession ts;
    const auto book = rosterBook(ts, {{t("1")}, {t("2")}, {}, {t("4")}});
    Window w(ts.session);
    runImport(ts, w, [&] {
        w.workbookPath.setText(platform::pathToText(book));  // typed, no column discovery
        w.logic.startImport();
    });
    const auto roster = TestSession::records(ts.session.paths.roster());
    ASSERT_EQ(roster.size(), 4u);
    for (const auto& r : roster) EXPECT_EQ(r, Strings(8, ""));
}

TEST(Import, CancellingTheFileDialogKeepsThePath) {
    TestSession ts;
    const auto book = rosterBook(ts, {});
    Window w(ts.session);
    runImport(ts, w, [&] {
        w.logic.chooseWorkbook();  // cancelled, no path yet: one empty column
        EXPECT_EQ(w.columnTitles(), (Strings{""}));
        w.workbookPath.setText(platform::pathToText(book));
        w.logic.chooseWorkbook();  // cancelled again: the path stays and is read
        EXPECT_EQ(w.columnTitles(), kTitles);
    });
}

TEST(ImportWindow, CheckButtonsAndFieldChoice) {
    TestSession ts;
    const auto book = rosterBook(ts, {});
    Window w(ts.session);
    runImport(ts, w, [&] {
        w.workbookPath.setText(platform::pathToText(book));
        w.logic.listColumns();
        w.columns.setChecked(1, false);
        w.columns.setChecked(4, false);
        auto checks = [&] {
            std::vector<bool> c;
            for (const auto& i : w.columns.items) c.push_back(i.checked);
            return c;
        };
        const auto before = checks();
        w.logic.invertChecks();
        EXPECT_EQ(checks(), (std::vector<bool>{false, true, false, false, true, false, false}));
        w.logic.invertChecks();
        EXPECT_EQ(checks(), before);
        w.logic.uncheckAll();
        EXPECT_EQ(checks(), std::vector<bool>(7, false));
        w.logic.checkAll();
        EXPECT_EQ(checks(), std::vector<bool>(7, true));
        for (int i = 0; i < 7; ++i) EXPECT_EQ(w.columns.itemValue(i), i + 1);

        // Choosing a field shows its name in 编辑框2; the open of that "path" fails, the
        // list keeps the same eight names without a selection, and the target stays.
        w.fields.selection = 2;
        w.logic.fieldChosen();
        EXPECT_EQ(w.tablePath.text(), "\xD0\xD4\xB1\xF0");
        EXPECT_EQ(w.fields.count(), 8);
        EXPECT_EQ(w.fields.selected(), -1);
        EXPECT_EQ(w.fields.itemText(0), "\xD1\xA7\xBA\xC5");
    });
}

// A field name is only text: even one that names another table file does not become the
// import's target.
TEST(ImportWindow, AFieldNameNeverRedirectsTheImport) {
    TestSession ts;
    const auto other = ts.dir / "other.edb";
    platform::writeWholeFile(other, tables::emptyTableImage(tables::TableKind::Roster));
    const auto book = rosterBook(ts, {{t("1"), t("A")}});
    Window w(ts.session);
    runImport(ts, w, [&] {
        w.fields.addItem(platform::pathToText(other), 9);  // as a crafted roster file would list it
        w.fields.selection = w.fields.count() - 1;
        w.logic.fieldChosen();
        EXPECT_EQ(w.tablePath.text(), platform::pathToText(other));
        w.workbookPath.setText(platform::pathToText(book));
        w.logic.listColumns();
        w.logic.startImport();
    });
    EXPECT_EQ(TestSession::records(ts.session.paths.roster()).size(), 1u);
    EXPECT_TRUE(TestSession::records(other).empty());
}

TEST(ValueText, CellsAsText) {
    auto cell = [](xls::CellKind kind, double number = 0, std::string text = {}, bool b = false) {
        xls::Cell c;
        c.kind = kind;
        c.number = number;
        c.text = std::move(text);
        c.boolean = b;
        return c;
    };
    const std::string ymd =
        "2024\xC4\xEA"
        "3\xD4\xC2"
        "5\xC8\xD5";           // 2024年3月5日
    const double day = 45356;  // 2024-03-05
    const std::pair<xls::Cell, std::string> cases[] = {
        {cell(xls::CellKind::Text, 0, "007"), "007"},
        {cell(xls::CellKind::Number, 85), "85"},
        {cell(xls::CellKind::Number, 85.5), "85.5"},
        {cell(xls::CellKind::Date, day), ymd},
        {cell(xls::CellKind::Date, day + 0.5), ymd + "12\xCA\xB1"},
        {cell(xls::CellKind::Date, day + 0.5 + 120.0 / 86400), ymd + "12\xCA\xB1"
                                                                     "2\xB7\xD6"},
        {cell(xls::CellKind::Date, day + 7.0 / 86400), ymd + "0\xCA\xB1"
                                                             "0\xB7\xD6"
                                                             "7\xC3\xEB"},
        // Day numbers outside the calendar read as numbers; the last day still reads as a date.
        {cell(xls::CellKind::Date, 1e20), "1e+20"},
        {cell(xls::CellKind::Date, -1), "-1"},
        {cell(xls::CellKind::Date, 2958466), "2958466"},
        {cell(xls::CellKind::Date, 2958465),
         "9999\xC4\xEA"
         "12\xD4\xC2"
         "31\xC8\xD5"},
        {cell(xls::CellKind::Bool, 0, {}, true), "\xD5\xE6"},
        {cell(xls::CellKind::Bool, 0, {}, false), "\xBC\xD9"},
        {cell(xls::CellKind::Error), ""},
        {cell(xls::CellKind::Empty), ""},
    };
    for (const auto& [c, expected] : cases) EXPECT_EQ(cellText(c), expected);
}

TEST(ValueText, ColumnLetters) {
    const std::pair<int, std::string> cases[] = {{1, "a"},   {26, "z"},  {27, "aa"},
                                                 {52, "az"}, {53, "ba"}, {60, "bh"},
                                                 {61, ""},   {0, ""},    {-1, ""}};
    for (const auto& [n, letters] : cases) EXPECT_EQ(columnLetters(n), letters) << n;
}

// The file dialogs start in the folder used last for each kind of file (the roster's folder
// for the first export), also in the next run over the same data folder; the command line
// remembers nothing.
TEST(Import, DialogsStartInTheFoldersUsedLast) {
    namespace fs = std::filesystem;
    TestSession ts;
    ts.session.rememberFolders = true;
    const fs::path rosters = ts.dir / "rosters", out = ts.dir / "out";
    fs::create_directories(rosters);
    fs::create_directories(out);
    fs::rename(rosterBook(ts, {{t("001"), t("A"), t(kBoy), n(80), n(70), n(85), n(235)}}),
               rosters / "book.xls");
    ts.dialogs.files = {rosters / "book.xls", out / "all.xls"};
    Window w(ts.session);
    runImport(ts, w, [&] {
        w.logic.chooseWorkbook();
        w.logic.startImport();
    });
    commands::exportGrid(ts.session, ts.divisionGrid, "all");
    ASSERT_TRUE(fs::exists(out / "all.xls"));
    ASSERT_EQ(ts.dialogs.folders.size(), 2u);
    EXPECT_EQ(ts.dialogs.folders[0], fs::path()) << "nothing remembered yet";
    EXPECT_EQ(ts.dialogs.folders[1], rosters);

    // The next run: each kind where it was left; the constraints file starts with the roster.
    TestSession next;
    next.session.paths = ts.session.paths;
    next.session.rememberFolders = true;
    Window again(next.session);
    again.logic.chooseWorkbook();
    commands::exportGrid(next.session, next.divisionGrid, "all");
    chooseFileToOpen(next.session, FileKind::Constraints, "a|*.csv");
    EXPECT_EQ(next.dialogs.folders, (std::vector<fs::path>{rosters, out, rosters}));

    // Without remembering (the command line) no dialog is steered and nothing is written.
    TestSession cli;
    cli.session.paths = ts.session.paths;
    const fs::path settings = ts.dir / std::string(kFolderSettingsName);
    const auto before = fs::last_write_time(settings);
    cli.dialogs.files = {out / "other.xls"};
    commands::exportGrid(cli.session, cli.divisionGrid, "all");
    EXPECT_EQ(cli.dialogs.folders, (std::vector<fs::path>{fs::path()}));
    EXPECT_EQ(fs::last_write_time(settings), before);
}

// A workbook dropped on the main window opens the import window with it chosen and its
// columns listed, as the open dialog would; only workbook names are taken.
TEST(Import, ADroppedWorkbookIsChosen) {
    TestSession ts;
    const auto book = rosterBook(ts, {{t("001"), t("A"), t(kBoy), n(80), n(70), n(85), n(235)}});
    ts.session.droppedWorkbook = book;
    Window w(ts.session);
    runImport(ts, w, [&] {
        EXPECT_FALSE(ts.session.droppedWorkbook.has_value());
        EXPECT_EQ(w.workbookPath.text(), platform::pathToText(book));
        EXPECT_EQ(w.columnTitles(), kTitles);
        EXPECT_TRUE(ts.dialogs.shown.empty()) << "no open dialog";
        w.logic.startImport();
    });
    EXPECT_EQ(w.logic.imported(), 1);

    const std::pair<const char*, bool> names[] = {
        {"a.xls", true},  {"B.XLSX", true}, {"c.csv", true},      {"d.Txt", true},
        {"e.pdf", false}, {"xls", false},   {"f.xls.bak", false}, {"g", false}};
    for (const auto& [name, taken] : names) EXPECT_EQ(isWorkbookFile(name), taken) << name;
}

}  // namespace
