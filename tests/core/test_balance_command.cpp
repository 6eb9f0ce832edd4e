// The balancing as a command of the session: written as one step of the history, pinned
// students and head counts kept, a cancelled search changing nothing; and the requests read
// from a constraints workbook.
#include <gtest/gtest.h>

#include <map>

#include "balance/balance_record.h"
#include "balance/roster_columns.h"
#include "balance/rules_file.h"
#include "session/balance_window.h"
#include "session/report_outputs.h"
#include "support/cohort.h"
#include "support/test_session.h"
#include "text/codec.h"
#include "text/rules.h"
#include "text/texts.h"
#include "xls/biff_reader.h"
#include "xls/biff_writer.h"

using namespace qv;
using qv::testing::TestSession;

namespace {

// Runs the balancing against a session that holds a divided roster, and compares what the table,
// the grids, the statistics and the status line show before and after. SetUp enters a cohort,
// writes one pin, divides into six classes and keeps that state as the baseline, so a test can
// tell a changed division from an untouched one. The tests then call the command directly, or go
// through planBalance and runBalance as the windows do. The plain RulesFile tests at the end need
// no session: they write small workbooks and read the requests back.
class BalanceCommand : public TestSession, public ::testing::Test {
  protected:
    // The order matters: students and the pin have to be there before the division, and the
    // baseline is taken after it. A table row holds number, name, sex and four scores in columns 0
    // to 6, so the class lands in column 7, which the tests index directly.
    void SetUp() override {
        cohort = qv::testing::dealtCohort(240, 6, 5, 100);
        for (const auto& s : cohort) {
            std::vector<std::string> cells{s.id, s.name, s.sex};
            for (double v : s.scores) cells.push_back(text::fromNumber(v));
            addStudent(cells);
        }
        // Ties the student at index 7 to class 5. Table rows keep the order of the cohort, so the
        // same student is found again as rows[7].
        writePins("[zd]\na=" + cohort[7].id + "\na1=5\n");
        divide("6");
        dealt = tableRows();
        dealtStatistics = statistics.text();
    }

    // Counts heads by the pair of class and sex, read from the table. Equal maps before and after
    // mean that class sizes and the sex balance are both unchanged, even though the students in
    // them differ.
    std::map<std::pair<std::string, std::string>, int> sexesPerClass() const {
        std::map<std::pair<std::string, std::string>, int> counts;
        for (const auto& row : tableRows()) ++counts[{row[7], row[2]}];
        return counts;
    }

    std::vector<balance::Student> cohort;
    // The table as the division left it, the reference for "nothing changed" and for a full undo.
    std::vector<Row> dealt;
    std::string dealtStatistics;
};

TEST_F(BalanceCommand, OneUndoableStepThatKeepsPinsAndHeadCounts) {
    const auto counts = sexesPerClass();
    // Opens class 2 before balancing, so that its listing can be compared after the command and
    // again after the undo.
    view("2");
    const auto classTwo = rowsOf(classGrid);
    balance::Request request;
    // The third value asks for the same class when true and for different classes when false.
    request.rules = {{cohort[10].id, cohort[11].id, true}};
    const auto outcome = commands::balanceDivision(session, request);
    ASSERT_TRUE(outcome);
    EXPECT_FALSE(outcome->cancelled);
    const auto rows = tableRows();
    EXPECT_EQ(rows[7][7], "5");  // pinned
    EXPECT_EQ(rows[10][7], rows[11][7]);
    EXPECT_EQ(sexesPerClass(), counts);
    EXPECT_NE(rows, dealt);
    EXPECT_EQ(rowsOf(divisionGrid), rows);
    EXPECT_NE(statistics.text(), dealtStatistics);
    // Counts the students whose class differs from the baseline. The status line must report this
    // same number after the command and again when the step is undone.
    int32_t moved = 0;
    for (std::size_t i = 0; i < rows.size(); ++i) moved += rows[i][7] != dealt[i][7];
    EXPECT_EQ(status.text(),
              text::utf8ToGbk("均衡优化完成：" + std::to_string(moved) + "名学生换了班级"));
    // The class grid lists class 2 as balanced.
    EXPECT_NE(rowsOf(classGrid), classTwo);
    EXPECT_TRUE(classGridIsFresh());

    // One undo has to bring back the table, both grids and the statistics together; a second step
    // in the history would leave some of them balanced.
    ASSERT_TRUE(commands::undoAdjustment(session));
    EXPECT_EQ(tableRows(), dealt);
    EXPECT_EQ(rowsOf(divisionGrid), dealt);
    EXPECT_EQ(statistics.text(), dealtStatistics);
    EXPECT_EQ(rowsOf(classGrid), classTwo);
    EXPECT_EQ(status.text(),
              text::utf8ToGbk("已撤销：均衡优化（" + std::to_string(moved) + "名学生换班）"));
}

// Without its pins the balancing would not know whom it may not move: a pins file that is
// there but cannot be read stops it, and nothing changes.
TEST_F(BalanceCommand, APinsFileThatCannotBeReadStopsIt) {
    // The file has to go first, because a directory cannot be created where a regular file stands.
    // Creating the child "x" then turns the pins path itself into a folder, which exists but
    // cannot be read as a file.
    std::filesystem::remove(session.paths.pins);
    std::filesystem::create_directories(session.paths.pins / "x");
    // Drops messages from the setup, so that the count below covers this call alone.
    dialogs.shown.clear();
    balance::Request request;
    request.rules = {{cohort[10].id, cohort[11].id, true}};
    // A refusal gives an empty result. A cancelled search differs: it still returns an outcome,
    // with its cancelled flag set.
    EXPECT_FALSE(commands::balanceDivision(session, request));
    ASSERT_EQ(dialogs.messages().size(), 1u);
    EXPECT_EQ(
        text::gbkToUtf8(dialogs.messages()[0].text),
        "指定班级文件 " + text::gbkToUtf8(platform::pathToText(session.paths.pins)) +
            " 存在，但无法读取：这是一个文件夹，不是文件。\r\n"
            "指定了班级的学生不能调动，所以这次没有调整班级。请检查该文件（或把它移走）后重试。");
    EXPECT_EQ(tableRows(), dealt);
    EXPECT_EQ(statistics.text(), dealtStatistics);
}

TEST_F(BalanceCommand, ACancelledSearchChangesNothing) {
    // The progress callback returns whether to go on, so false at the first call cancels the
    // search.
    const auto outcome =
        commands::balanceDivision(session, balance::Request{}, [](double) { return false; });
    ASSERT_TRUE(outcome);
    EXPECT_TRUE(outcome->cancelled);
    EXPECT_EQ(tableRows(), dealt);
    EXPECT_EQ(statistics.text(), dealtStatistics);
    // Holds only if the division made in SetUp is no undoable step either; a cancelled run must
    // not add one.
    EXPECT_FALSE(session.history.canUndo());
}

TEST_F(BalanceCommand, TheReportNamesWhatIsNotMet) {
    balance::Request request;
    // No student has the number "nobody", so the request cannot be served, yet the command still
    // succeeds and leaves it to the report to say so.
    request.rules = {{"nobody", cohort[0].id, true}};
    const auto outcome = commands::balanceDivision(session, request);
    ASSERT_TRUE(outcome);
    const std::string report = commands::describeBalance(*outcome);
    // rfind with position 0 looks at the start of the text only, so this checks that the report
    // begins with the heading.
    EXPECT_EQ(report.rfind(texts::balance::spreadsHeading, 0), 0u);
    EXPECT_NE(report.find(std::string(texts::balance::unknownId) + "nobody"), std::string::npos);
    EXPECT_EQ(report.find(texts::balance::timeCut), std::string::npos);
    // Sets the flag on a copy, which tests the wording without depending on how fast the machine
    // runs.
    balance::Outcome cut = *outcome;
    cut.timeCut = true;
    EXPECT_NE(commands::describeBalance(cut).find(texts::balance::timeCut), std::string::npos);
}

// The report and its workbook carry the seed and the roster's fingerprint of the balancing
// that made the division shown, and each balanced column's spread; not once it has changed.
TEST_F(BalanceCommand, TheReportAndItsWorkbookCarryTheSeedAndFingerprint) {
    // A report is available before any balancing, but its balancing part is empty.
    ASSERT_FALSE(report::lastBalance(session)->balancing);
    balance::Request request;
    request.seed = 4242;
    // The columns carry a title and no values; the command takes the values from the session. Both
    // are asked for as numeric, and the outcome corrects that for the sex column.
    request.columns = {{std::string(texts::fields::score3), true, {}, {}},
                       {std::string(texts::fields::sex), true, {}, {}}};
    const auto outcome = commands::balanceDivision(session, request);
    ASSERT_TRUE(outcome);
    ASSERT_EQ(outcome->columns.size(), 2u);
    EXPECT_FALSE(outcome->columns[1].numeric);  // 性别 is text, whatever was asked

    const auto report = report::lastBalance(session);
    ASSERT_TRUE(report && report->balancing);
    EXPECT_EQ(report->balancing->seed, 4242u);
    EXPECT_EQ(report->balancing->fingerprint, outcome->fingerprint);
    ASSERT_EQ(report->balancing->columns.size(), 2u);
    EXPECT_EQ(report->balancing->columns[0].after, outcome->columns[0].after);

    const auto written = report::balanceWorkbook(*report);
    ASSERT_EQ(written.error, xls::WriteError::None);
    const auto book = xls::readWorkbook(written.bytes);
    ASSERT_TRUE(book.workbook);
    const xls::Sheet& sheet = book.workbook->sheets.at(0);
    // Reads the sheet as label and value from its first two columns. A label that occurs twice
    // would keep its last value.
    std::map<std::string, std::string> pairs;
    for (int32_t r = sheet.firstRow(); r <= sheet.lastRow(); ++r)
        pairs[sheet.cell(r, 0).text] = sheet.cell(r, 1).text;
    EXPECT_EQ(pairs[std::string(texts::report::seed)], "4242");
    EXPECT_EQ(pairs[std::string(texts::report::fingerprint)], outcome->fingerprint);
    // Uses count because the index operator would insert a missing title and so hide its absence.
    EXPECT_TRUE(pairs.count(std::string(texts::fields::score3)));

    // The undo hides the record since the division shown is no longer the one it describes. It
    // must survive that, as the redo brings the same division and its record back.
    ASSERT_TRUE(commands::undoAdjustment(session));
    EXPECT_FALSE(report::lastBalance(session)->balancing);
    ASSERT_TRUE(commands::redoAdjustment(session));
    EXPECT_TRUE(report::lastBalance(session)->balancing);

    // A damaged record is not trusted.
    EXPECT_FALSE(balance::parseRecord("quorvel balance 1\nseed=x\ndivision=1\n"));
    // The line above has the right heading and a seed that is no number; this one has good fields
    // under a wrong heading. Either fault alone must refuse the record.
    EXPECT_FALSE(balance::parseRecord("something else\nseed=1\ndivision=1\n"));
    balance::Record record;
    record.seed = 7;
    record.division = "AB";
    // The tab in the title must survive writing and reading, and not be taken for a separator.
    record.columns = {{"T\t1", false, 3, 1}};
    const auto back = balance::parseRecord(balance::formatRecord(record));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->columns[0].title, "T\t1");
    EXPECT_EQ(back->columns[0].after, 1);
}

// Requests that cannot be met are said for what they are: a keep-together group larger than
// any class is named as such; a long list of problems is cut.
TEST_F(BalanceCommand, AGroupLargerThanAClassIsNamedAsSuch) {
    std::map<std::string, int> perClass;
    for (const auto& row : dealt) ++perClass[row[7]];
    int largest = 0;
    for (const auto& [c, n] : perClass) largest = std::max(largest, n);
    balance::Request request;  // a chain of largest + 1 students
    // Each rule links two neighbours, so n rules chain n + 1 students: with a largest class of 40,
    // 40 rules join 41. The size found in the baseline stays valid for the later runs, because
    // balancing keeps the head counts.
    for (int i = 0; i < largest; ++i)
        request.rules.push_back({cohort[i].id, cohort[i + 1].id, true});
    // The group is given up, named with the true reason; the other requests are still served.
    const auto tooLarge = commands::balanceDivision(session, request);
    ASSERT_TRUE(tooLarge);
    const std::string said = text::gbkToUtf8(commands::describeBalance(*tooLarge));
    EXPECT_NE(said.find("要求同班，但这组" + std::to_string(largest + 1) + "名学生多于一个班的" +
                        std::to_string(largest) + "人"),
              std::string::npos)
        << said;

    request.rules.pop_back();  // as many as the largest class holds
    dialogs.shown.clear();
    request.seconds = 0.1;
    // Checks that the request is accepted without a message. Whether so large a group can be
    // gathered, given the pin and the sex counts, is left open.
    EXPECT_TRUE(commands::balanceDivision(session, request));
    EXPECT_TRUE(dialogs.messages().empty());

    balance::Request unknown;
    // Makes the unknown numbers x10 to x34. The report lists twenty problems, x10 to x29, and sums
    // up the other five in its last line.
    for (int i = 0; i < 25; ++i)
        unknown.rules.push_back({"x" + std::to_string(10 + i), cohort[0].id, false});
    unknown.seconds = 0.1;
    const auto outcome = commands::balanceDivision(session, unknown);
    ASSERT_TRUE(outcome);
    const std::string report = text::gbkToUtf8(commands::describeBalance(*outcome));
    EXPECT_NE(report.find("名单中没有学号 x29"), std::string::npos) << report;
    EXPECT_EQ(report.find("名单中没有学号 x30"), std::string::npos) << report;
    EXPECT_EQ(report.substr(report.size() - std::string("\r\n还有5条没有列出").size()),
              "\r\n还有5条没有列出");
}

// The windows' part: the request from their choices and the text they show afterwards.
TEST_F(BalanceCommand, TheWindowsPlanAndTheirResultText) {
    using xls::OutCell;
    auto t = [](std::string_view s) { return OutCell::makeText(std::string(s)); };
    // Sheet row 1 holds the titles, row 2 a good request and row 3 an unknown requirement, which
    // should end up in the plan's notes and not stop it.
    const auto written =
        xls::writeWorkbook({{"Sheet1",
                             {{t(texts::fields::studentNumber), t(texts::fields::studentNumber),
                               t(texts::balance::requirementTitle)},
                              {t(cohort[0].id), t(cohort[1].id), t(texts::balance::sameClass)},
                              {t("1"), t("2"), t("?")}}}});
    ASSERT_EQ(written.error, xls::WriteError::None);
    const auto file = dir / "constraints.xls";
    ASSERT_TRUE(platform::writeWholeFile(file, written.bytes));

    const auto plan = planBalance(dialogs, file, true, 0);
    ASSERT_TRUE(plan);
    EXPECT_EQ(plan->request.seconds, 1);  // held within 1..600
    EXPECT_TRUE(plan->request.sameNameApart);
    ASSERT_EQ(plan->request.rules.size(), 1u);
    EXPECT_EQ(plan->notes, balance::describeBadRow(3) + "\r\n");
    // An empty path means no constraints file, so the plan has no rules.
    EXPECT_EQ(planBalance(dialogs, {}, false, 9999)->request.seconds, 600);
    EXPECT_TRUE(planBalance(dialogs, {}, false, 10)->request.rules.empty());

    dialogs.shown.clear();
    EXPECT_FALSE(planBalance(dialogs, dir / "missing.xls", false, 10));
    ASSERT_EQ(dialogs.messages().size(), 1u);
    EXPECT_EQ(dialogs.messages()[0].text.rfind(texts::balance::cannotReadConstraints, 0), 0u);

    // The seed as typed (full-width digits too), the columns checked.
    EXPECT_EQ(planBalance(dialogs, {}, false, 10)->request.seed, balance::kDefaultSeed);
    EXPECT_EQ(planBalance(dialogs, {}, false, 10, " 42 ")->request.seed, 42u);
    EXPECT_EQ(planBalance(dialogs, {}, false, 10, "\xA3\xB7")->request.seed, 7u);  // ７
    const auto chosen =
        planBalance(dialogs, {}, false, 10, "",
                    std::vector<ColumnChoice>{{"A", true, 0}, {"B", true, 10}}, true);
    ASSERT_EQ(chosen->request.columns.size(), 2u);
    EXPECT_EQ(chosen->request.columns[1].title, "B");
    EXPECT_EQ(chosen->request.columns[1].bands, 10);
    EXPECT_TRUE(chosen->request.sameSoundApart);
    // A sign, a trailing letter and a number beyond 64 bits: each must be refused with the
    // message, not cut down to a usable seed.
    for (const char* bad : {"-1", "12a", "99999999999999999999"}) {
        dialogs.shown.clear();
        EXPECT_FALSE(planBalance(dialogs, {}, false, 10, bad)) << bad;
        ASSERT_EQ(dialogs.messages().size(), 1u);
        EXPECT_EQ(dialogs.messages()[0].text, texts::balance::badSeed);
    }
    dialogs.shown.clear();
    // An empty list of columns is refused, while leaving the argument out, as in the calls above,
    // is accepted.
    EXPECT_FALSE(planBalance(dialogs, {}, false, 10, "", std::vector<ColumnChoice>{}));
    EXPECT_EQ(dialogs.messages().at(0).text, texts::balance::noColumn);
    const auto choices = balanceColumnChoices(session);
    ASSERT_EQ(choices.size(), 8u);  // no other columns were imported; the scores' bands
    EXPECT_EQ(choices[3].title, texts::fields::total);
    EXPECT_TRUE(choices[3].chosen);
    EXPECT_EQ(choices[6].label(),
              std::string(texts::fields::score3) + std::string(texts::balance::bandSuffix));
    EXPECT_FALSE(choices[6].chosen);
    // Every column of numbers kept at the import can be banded too, text columns not; the
    // number of bands is the window's one choice, held within 2..100.
    balance::RosterColumns kept;
    kept.titles = {"Chinese", "School", "Blank"};
    for (const auto& s : cohort) {
        kept.ids.push_back(s.id);
        kept.names.push_back(s.name);
        // Chinese gets the last two digits of the student number, so it is a column of numbers;
        // School has text and Blank nothing but empty cells.
        kept.values.push_back({s.id.substr(s.id.size() - 2), "S" + s.id, ""});
    }
    kept.values[0][0] = "";  // an empty cell leaves a column of numbers one
    ASSERT_TRUE(balance::writeRosterColumns(balance::rosterColumnsPath(session.paths.dir), kept));
    const auto withKept = balanceColumnChoices(session);
    // The 8 choices from before, 3 kept columns and 1 banded choice for Chinese make 12. The kept
    // columns go in at index 4, ahead of the banded ones, which puts the bands of Chinese last, at
    // 11.
    ASSERT_EQ(withKept.size(), 12u);
    EXPECT_EQ(withKept[4].title, "Chinese");
    EXPECT_EQ(withKept[4].bands, 0);
    EXPECT_EQ(withKept[11].title, "Chinese");
    EXPECT_EQ(withKept[11].bands, balance::kDefaultBands);
    // Pairs of the number typed and the number used: 5 stays, 1 is raised to 2 and 500 lowered to
    // 100. The plain column chosen beside it must keep 0 bands.
    for (auto [typed, used] : {std::pair{5, 5}, {1, 2}, {500, 100}}) {
        const auto banded =
            planBalance(dialogs, {}, false, 10, "",
                        std::vector<ColumnChoice>{withKept[0], withKept[11]}, false, typed);
        ASSERT_TRUE(banded);
        EXPECT_EQ(banded->request.columns[0].bands, 0);
        EXPECT_EQ(banded->request.columns[1].bands, used) << typed;
    }

    // Has to come before the completed run, since it compares the table with the baseline. The
    // notes on skipped rows lead the text in both cases.
    const auto cancelled = runBalance(session, *plan, [](double) { return false; });
    ASSERT_TRUE(cancelled);
    EXPECT_EQ(*cancelled, plan->notes + std::string(texts::balance::cancelled));
    EXPECT_EQ(tableRows(), dealt);
    const auto done = runBalance(session, *plan, {});
    ASSERT_TRUE(done);
    EXPECT_EQ(done->rfind(plan->notes + std::string(texts::balance::spreadsHeading), 0), 0u);
}

TEST(RulesFile, ColumnsByTitleRowsOfBothKindsAndBadRowsListed) {
    using xls::OutCell;
    auto t = [](std::string_view s) { return OutCell::makeText(std::string(s)); };
    // The requirement stands first here, so the columns must be found by title. Also covered are a
    // number stored as a numeric cell, an empty row, blanks around a number, an unknown
    // requirement and a missing second number.
    std::vector<std::vector<OutCell>> rows = {
        {t(texts::balance::requirementTitle), t(texts::fields::studentNumber),
         t(texts::fields::studentNumber)},
        {t(texts::balance::sameClass), t("1001"), OutCell::makeNumber(1002)},
        {},
        {t(texts::balance::differentClass), t(" 1003 "), t("1004")},
        {t("?"), t("1005"), t("1006")},
        {t(texts::balance::sameClass), t("1007"), t("")},
    };
    const auto written = xls::writeWorkbook({{"Sheet1", rows}});
    ASSERT_EQ(written.error, xls::WriteError::None);
    const auto book = xls::readWorkbook(written.bytes);
    ASSERT_TRUE(book.workbook);
    const balance::RulesFile file = balance::readRules(*book.workbook);
    ASSERT_EQ(file.rules.size(), 2u);
    EXPECT_EQ(file.rules[0].first, "1001");
    EXPECT_EQ(file.rules[0].second, "1002");
    EXPECT_TRUE(file.rules[0].together);
    EXPECT_EQ(file.rules[1].first, "1003");
    EXPECT_FALSE(file.rules[1].together);
    // Rows are numbered from 1 with the titles included. The empty row 3 is passed over without
    // being listed as bad.
    EXPECT_EQ(file.badRows, (std::vector<int32_t>{5, 6}));
}

// A file without one request (a roster chosen by mistake) is refused; a student asked of
// himself is said; a long list of skipped rows stops after twenty.
TEST(RulesFile, NoRequestAtAllIsRefusedAndSkippedRowsAreListedBriefly) {
    using xls::OutCell;
    qv::testing::TempDir dir;
    auto t = [](std::string_view s) { return OutCell::makeText(std::string(s)); };
    // Writes to the same file at each call, replacing the previous one. It uses EXPECT since the
    // ASSERT macros return without a value and cannot stand in a function that returns one.
    auto write = [&](const std::vector<std::vector<OutCell>>& rows) {
        const auto written = xls::writeWorkbook({{"Sheet1", rows}});
        EXPECT_EQ(written.error, xls::WriteError::None);
        const auto file = dir / "rules.xls";
        EXPECT_TRUE(platform::writeWholeFile(file, written.bytes));
        return file;
    };
    std::vector<std::vector<OutCell>> roster = {
        {t(texts::fields::studentNumber), t(texts::fields::name), t(texts::fields::sex)}};
    for (int i = 0; i < 30; ++i)
        roster.push_back({t(std::to_string(1000 + i)), t("x"), t(texts::sex::male)});
    std::string why;
    EXPECT_FALSE(balance::readRulesFile(write(roster), why));
    EXPECT_EQ(why, texts::balance::noRequests);

    // Index 3 is sheet row 4. This one recognisable requirement is enough for the file to be
    // accepted, although a student paired with himself yields no rule.
    roster[3] = {t("1001"), t("1001"), t(texts::balance::sameClass)};
    const auto file = balance::readRulesFile(write(roster), why);
    ASSERT_TRUE(file);
    EXPECT_TRUE(file->rules.empty());
    const auto lines = balance::describeSkippedRows(*file);
    // All 30 student rows, sheet rows 2 to 31, are skipped: twenty are described in sheet order,
    // up to row 21, and one closing line counts the other ten.
    ASSERT_EQ(lines.size(), 21u);
    EXPECT_EQ(lines[0], balance::describeBadRow(2));
    EXPECT_EQ(text::gbkToUtf8(lines[2]), "约束文件第4行的两个学号相同，已跳过");
    EXPECT_EQ(lines[19], balance::describeBadRow(21));
    EXPECT_EQ(text::gbkToUtf8(lines[20]), "还有10条没有列出");
}

}  // namespace
