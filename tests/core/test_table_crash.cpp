// A process killed at any step of its writes leaves every table whole: for a single table
// rewritten again and again, and for a whole command-line job of import, division and export,
// where each table (and the exported workbook) is byte for byte either what it was before the
// job or what the job writes. The child stops at each step and waits, so every kill lands
// exactly at the step the test chose.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/folder_lock.h"
#include "support/stepped_child.h"
#include "support/temp_dir.h"
#include "tables/schema.h"
#include "tables/store.h"
#include "text/codec.h"
#include "xls/biff_writer.h"

namespace fs = std::filesystem;
using namespace qv::tables;
using qv::testing::SteppedChild;
using qv::testing::TempDir;

#ifndef _WIN32
namespace {

constexpr int kGenerations = 4;
constexpr int kRecords = 5000;

// Rewrites the table kGenerations times: all records removed, then about kRecords appended,
// each carrying the generation number in every integer field, so a mix of two writes shows.
void rewrite(const fs::path& path) {
    for (int32_t generation = 1; generation <= kGenerations; ++generation) {
        TableStore store;
        if (!store.open(path)) _exit(3);
        Table& t = *store.current();
        t.removeAllRecords();
        const int n = kRecords + generation % 7;
        for (int i = 0; i < n; ++i) {
            t.appendBlankRecord();
            t.writeText(1, std::to_string(generation));
            for (int f = 4; f <= 8; ++f) t.writeInt(f, generation);
        }
        if (!store.close()) _exit(4);
    }
}

// The generation the table holds (0: the first, empty table); fails the test on any mix.
int generationOf(const fs::path& path) {
    TableStore store;
    EXPECT_TRUE(store.open(path));
    if (!store.current()) return -1;
    Table& t = *store.current();
    if (t.recordCount() == 0) return 0;
    t.goFirst();
    const std::string generation = t.readText(1);
    const int32_t g = std::stoi(generation);
    EXPECT_EQ(t.recordCount(), kRecords + g % 7);
    for (; !t.pastLast(); t.goNext()) {
        if (t.readText(1) != generation) return -1;
        for (int f = 4; f <= 8; ++f)
            if (t.readInt(f) != g) return -1;
    }
    return g;
}

TEST(TableCrashSafety, KilledAtEveryStepOfRewritesLeavesAWholeTable) {
    TempDir dir;
    const auto path = dir / "fenban.edb";
    ASSERT_TRUE(qv::platform::writeWholeFile(path, emptyTableImage(TableKind::Division)));
    int steps = 0;
    {
        SteppedChild whole([&] { rewrite(path); });
        ASSERT_EQ(whole.finish(), 0);
        steps = whole.stepsToEnd();
        ASSERT_EQ(generationOf(path), kGenerations);
    }
    ASSERT_GT(steps, 4 * kGenerations) << "each rewrite takes several steps";

    std::map<int, int> seen;  // generation found -> kills
    int midWrite = 0;         // kills that left a temporary file behind
    for (int stop = 1; stop <= steps; ++stop) {
        SCOPED_TRACE("killed at step " + std::to_string(stop) + " of " + std::to_string(steps));
        ASSERT_TRUE(qv::platform::writeWholeFile(path, emptyTableImage(TableKind::Division)));
        SteppedChild child([&] { rewrite(path); });
        for (int k = 0; k < stop; ++k) ASSERT_TRUE(child.nextStep());
        ASSERT_TRUE(child.kill());
        const int g = generationOf(path);
        ASSERT_GE(g, 0) << "the table is a mix of two writes";
        ++seen[g];
        if (fs::exists(qv::platform::temporaryPathFor(path))) ++midWrite;
        qv::platform::removeLeftoverTemporaries(dir.path());
        EXPECT_FALSE(fs::exists(qv::platform::temporaryPathFor(path)));
    }
    // The kills were spread over the whole run: every generation was met, and some kills
    // came in the middle of a write.
    for (int g = 0; g <= kGenerations; ++g) EXPECT_GT(seen[g], 0) << "generation " << g;
    EXPECT_GT(midWrite, 0);
}

}  // namespace
#endif

namespace {

// ---------------------------------------------------------------------------------------
// The command-line job

std::vector<uint8_t> bytesOf(const fs::path& p) {
    std::vector<uint8_t> b;
    if (!qv::platform::readWholeFile(p, b)) b.clear();
    return b;
}

// A roster workbook of `students` rows in the template's layout; `seed` varies the scores.
void writeRoster(const fs::path& file, int students, int seed) {
    qv::xls::OutSheet sheet{"Sheet1", {}};
    std::vector<qv::xls::OutCell> titles;
    for (const char* t : {"学号", "姓名", "性别", "指标分数一", "指标分数二", "指标分数三", "总分"})
        titles.push_back(qv::xls::OutCell::makeText(qv::text::utf8ToGbk(t)));
    sheet.rows.push_back(titles);
    for (int i = 0; i < students; ++i) {
        const int s = (i * 37 + seed * 11) % 90 + 10;
        sheet.rows.push_back(
            {qv::xls::OutCell::makeText(std::to_string(100000 + seed * 10000 + i)),
             qv::xls::OutCell::makeText(qv::text::utf8ToGbk("学生") + std::to_string(i)),
             qv::xls::OutCell::makeText(qv::text::utf8ToGbk(i % 3 ? "男" : "女")),
             qv::xls::OutCell::makeNumber(s), qv::xls::OutCell::makeNumber(s / 2),
             qv::xls::OutCell::makeNumber(s + 0.5), qv::xls::OutCell::makeNumber(2.5 * s)});
    }
    const auto book = qv::xls::writeWorkbook({sheet});
    ASSERT_EQ(book.error, qv::xls::WriteError::None);
    ASSERT_TRUE(qv::platform::writeWholeFile(file, book.bytes));
}

const std::vector<std::string> kWatched = {"xinxi.edb", "banji.edb", "fenban.edb", "out.xls"};

std::vector<std::string> jobArgs(const std::vector<std::string>& commands) {
    std::vector<std::string> args = {QV_CLI, "--dir", ".", "--pins", "none.ini"};
    args.insert(args.end(), commands.begin(), commands.end());
    return args;
}

int runToEnd(const fs::path& dir, const std::vector<std::string>& commands, int* steps = nullptr) {
    SteppedChild child(jobArgs(commands), dir);
    const int code = child.finish();
    if (steps) *steps = child.stepsToEnd();
#ifdef _WIN32
    if (child.startError() != 0)
        ADD_FAILURE() << "not started, system error " << child.startError();
#endif
    return code;
}

// The folder's files, one by one (a folder copied onto an existing one fails on Windows).
void copyFolder(const fs::path& from, const fs::path& to) {
    fs::create_directories(to);
    for (const auto& entry : fs::directory_iterator(from))
        fs::copy_file(entry.path(), to / entry.path().filename(),
                      fs::copy_options::overwrite_existing);
}

TEST(TableCrashSafety, AJobKilledAtAnyStepLeavesEachFileBeforeOrAfter) {
    TempDir root;
    const fs::path start = root / "start";
    fs::create_directories(start);
    // Last year's work: a roster, its ranked table, a division and an export.
    writeRoster(start / "old.xls", 1500, 1);
    writeRoster(start / "roster.xls", 3000, 2);
    ASSERT_EQ(runToEnd(start, {"import", "old.xls", "divide", "7", "export", "out.xls"}), 0);
    const std::vector<std::string> job = {"import", "roster.xls", "divide",
                                          "50",     "export",     "out.xls"};

    std::map<std::string, std::vector<uint8_t>> before, after;
    for (const auto& name : kWatched) before[name] = bytesOf(start / name);
    int steps = 0;
    {
        const fs::path done = root / "done";
        copyFolder(start, done);
        ASSERT_EQ(runToEnd(done, job, &steps), 0);
        for (const auto& name : kWatched) {
            after[name] = bytesOf(done / name);
            ASSERT_NE(after[name], before[name]) << name << " is changed by the job";
        }
    }
    ASSERT_GT(steps, 20);

    std::map<std::string, std::pair<int, int>> seen;  // name -> kills that found it before, after
    int leftovers = 0;
    for (int stop = 1; stop <= steps; ++stop) {
        SCOPED_TRACE("killed at step " + std::to_string(stop) + " of " + std::to_string(steps));
        const fs::path dir = root / ("kill" + std::to_string(stop));
        copyFolder(start, dir);
        {
            SteppedChild child(jobArgs(job), dir);
            for (int k = 0; k < stop; ++k) ASSERT_TRUE(child.nextStep());
            ASSERT_TRUE(child.kill());
        }
        for (const auto& name : kWatched) {
            const auto now = bytesOf(dir / name);
            const bool isBefore = now == before[name], isAfter = now == after[name];
            EXPECT_TRUE(isBefore || isAfter) << name << " is neither the old file nor the new one";
            (isBefore ? seen[name].first : seen[name].second)++;
        }
        bool temporary = false;
        for (const auto& e : fs::directory_iterator(dir))
            temporary |= qv::platform::isTemporaryName(e.path());
        leftovers += temporary;
        // The next start removes what the killed run left, and changes no table.
        ASSERT_EQ(runToEnd(dir, {"print", "stats"}), 0);
        for (const auto& e : fs::directory_iterator(dir))
            EXPECT_FALSE(qv::platform::isTemporaryName(e.path())) << e.path();
        for (const auto& name : {"xinxi.edb", "banji.edb", "fenban.edb"}) {
            const auto now = bytesOf(dir / name);
            EXPECT_TRUE(now == before[name] || now == after[name]) << name;
        }
        fs::remove_all(dir);
    }
    // The kills were spread over the whole job: each file was met both old and new, and
    // some kills came in the middle of a write.
    for (const auto& name : kWatched) {
        EXPECT_GT(seen[name].first, 0) << name;
        EXPECT_GT(seen[name].second, 0) << name;
    }
    EXPECT_GT(leftovers, 0);
}

// A report saved into another folder and killed mid-write leaves its temporary file there;
// the next start removes it, as it does an export's.
TEST(TableCrashSafety, AKilledReportLeavesNoTemporaryFileAfterTheNextStart) {
    TempDir root;
    const fs::path start = root / "start";
    fs::create_directories(start);
    writeRoster(start / "roster.xls", 300, 3);
    const std::vector<std::string> job = {"import", "roster.xls", "divide",           "4",
                                          "report", "balance",    "elsewhere/rep.xls"};
    int steps = 0;
    {
        const fs::path done = root / "done";
        copyFolder(start, done);
        fs::create_directories(done / "elsewhere");
        ASSERT_EQ(runToEnd(done, job, &steps), 0);
        ASSERT_TRUE(fs::exists(done / "elsewhere" / "rep.xls"));
    }
    int leftovers = 0;
    for (int stop = 1; stop <= steps; ++stop) {
        SCOPED_TRACE("killed at step " + std::to_string(stop) + " of " + std::to_string(steps));
        const fs::path dir = root / ("kill" + std::to_string(stop));
        copyFolder(start, dir);
        fs::create_directories(dir / "elsewhere");
        {
            SteppedChild child(jobArgs(job), dir);
            for (int k = 0; k < stop; ++k) ASSERT_TRUE(child.nextStep());
            ASSERT_TRUE(child.kill());
        }
        for (const auto& e : fs::directory_iterator(dir / "elsewhere"))
            leftovers += qv::platform::isTemporaryName(e.path());
        ASSERT_EQ(runToEnd(dir, {"print", "stats"}), 0);
        for (const auto& e : fs::directory_iterator(dir / "elsewhere"))
            EXPECT_FALSE(qv::platform::isTemporaryName(e.path())) << e.path();
        fs::remove_all(dir);
    }
    EXPECT_GT(leftovers, 0) << "some kill came while the report was being written";
}

// One program at a time in a data folder: while another holds it, the command line waits a
// little, then gives up without touching anything; a program killed while it holds the folder
// leaves no lock behind.
TEST(FolderLock, ASecondProgramGivesUpAndAKilledOneLeavesNoLock) {
    using State = qv::platform::FolderLock::State;
    TempDir root;
    const fs::path dir = root / "data";
    fs::create_directories(dir);
    writeRoster(dir / "roster.xls", 50, 4);
    {
        qv::platform::FolderLock mine;
        ASSERT_EQ(mine.tryLock(dir), State::Held);
        qv::platform::FolderLock again;
        EXPECT_EQ(again.tryLock(dir), State::Busy);
        EXPECT_EQ(runToEnd(dir, {"import", "roster.xls"}), 1);
        EXPECT_FALSE(fs::exists(dir / "xinxi.edb")) << "nothing was written";
    }
    {
        // At its second step the job has taken the folder and is writing its tables.
        SteppedChild child(jobArgs({"import", "roster.xls", "divide", "2"}), dir);
        ASSERT_TRUE(child.nextStep());
        ASSERT_TRUE(child.nextStep());
        qv::platform::FolderLock probe;
        EXPECT_EQ(probe.tryLock(dir), State::Busy);
        ASSERT_TRUE(child.kill());
        EXPECT_EQ(probe.tryLock(dir), State::Held) << "the killed program left the folder locked";
    }
    EXPECT_EQ(runToEnd(dir, {"import", "roster.xls", "divide", "2"}), 0);
}

}  // namespace

#ifdef _WIN32
// The Windows form: a child process (this program again) keeps rewriting a hidden table, so
// every close replaces it, and tells through a pipe where it is; it is ended
// with TerminateProcess right after a report chosen at random, many times over.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <cstdlib>
#include <random>
#include <string>

#include "platform/files.h"
#include "support/temp_dir.h"
#include "tables/schema.h"
#include "tables/store.h"

namespace {

using namespace qv::tables;

constexpr wchar_t kChildVariable[] = L"QV_CRASH_TEST_TABLE";
constexpr int kRecords = 5000;

// The child: rewrites the table for ever, each generation's number in every record, and
// writes 'r' to standard output every 1000 records and 'c' just before each close.
[[noreturn]] void rewriteForever(const std::filesystem::path& path) {
    const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    auto report = [&](char what) {
        DWORD n = 0;
        if (!WriteFile(out, &what, 1, &n, nullptr)) ExitProcess(5);
    };
    for (int32_t generation = 1;; ++generation) {
        TableStore store;
        if (!store.open(path)) ExitProcess(3);
        Table& t = *store.current();
        t.removeAllRecords();
        const int n = kRecords + generation % 7;
        for (int i = 0; i < n; ++i) {
            t.appendBlankRecord();
            t.writeText(1, std::to_string(generation));
            for (int f = 4; f <= 8; ++f) t.writeInt(f, generation);
            if (i % 1000 == 999) report('r');
        }
        report('c');
        if (!store.close()) ExitProcess(4);
    }
}

// This program started again as the rewriting child, its standard output a pipe to us.
class RewritingChild {
  public:
    explicit RewritingChild(const std::filesystem::path& table) {
        SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
        HANDLE childEnd = nullptr;
        if (!CreatePipe(&events_, &childEnd, &inherit, 0)) return;
        SetHandleInformation(events_, HANDLE_FLAG_INHERIT, 0);
        std::wstring self(32768, L'\0');
        self.resize(GetModuleFileNameW(nullptr, self.data(), static_cast<DWORD>(self.size())));
        std::wstring line = L"\"" + self + L"\"";
        STARTUPINFOW si{};
        si.cb = sizeof si;
        si.dwFlags = STARTF_USESTDHANDLES;
        si.hStdOutput = childEnd;
        si.hStdError = GetStdHandle(STD_ERROR_HANDLE);
        PROCESS_INFORMATION pi{};
        SetEnvironmentVariableW(kChildVariable, table.c_str());
        if (CreateProcessW(self.c_str(), line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                           &si, &pi)) {
            process_ = pi.hProcess;
            CloseHandle(pi.hThread);
        }
        SetEnvironmentVariableW(kChildVariable, nullptr);
        CloseHandle(childEnd);
    }
    ~RewritingChild() {
        terminate();
        if (events_) CloseHandle(events_);
    }
    RewritingChild(const RewritingChild&) = delete;
    RewritingChild& operator=(const RewritingChild&) = delete;

    // The next report, or 0 when the child ended.
    char nextReport() {
        char what = 0;
        DWORD n = 0;
        return ReadFile(events_, &what, 1, &n, nullptr) && n == 1 ? what : 0;
    }
    // Ends the child where it stands; true when it was still running.
    bool terminate() { return qv::testing::terminateChild(process_); }

  private:
    HANDLE events_ = nullptr;
    HANDLE process_ = nullptr;
};

TEST(TableCrashSafety, TerminatedWhileRewritingLeavesAWholeHiddenTable) {
    qv::testing::TempDir dir;
    const auto path = dir / "fenban.edb";
    ASSERT_TRUE(qv::platform::writeWholeFile(path, emptyTableImage(TableKind::Division)));
    ASSERT_TRUE(qv::platform::setHiddenOnly(path));
    std::mt19937 rng(12345);
    int sawRewrites = 0;
    for (int round = 0; round < 30; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        {
            RewritingChild child(path);
            // Up to three generations in: the end comes right after that report, while the
            // child goes on appending or writing the table out.
            const int reports = 1 + static_cast<int>(rng() % 18);
            for (int k = 0; k < reports; ++k)
                ASSERT_NE(child.nextReport(), 0) << "the child stopped";
            ASSERT_TRUE(child.terminate()) << "the child ended by itself";
        }
        const DWORD attributes = GetFileAttributesW(path.c_str());
        ASSERT_NE(attributes, INVALID_FILE_ATTRIBUTES);
        EXPECT_TRUE(attributes & FILE_ATTRIBUTE_HIDDEN);

        TableStore store;
        ASSERT_TRUE(store.open(path));
        Table& t = *store.current();
        if (t.recordCount() == 0) continue;  // still the first, empty table
        ++sawRewrites;
        t.goFirst();
        const std::string generation = t.readText(1);
        const int32_t g = std::stoi(generation);
        EXPECT_EQ(t.recordCount(), kRecords + g % 7);
        for (; !t.pastLast(); t.goNext()) {
            ASSERT_EQ(t.readText(1), generation);
            for (int f = 4; f <= 8; ++f) ASSERT_EQ(t.readInt(f), g);
        }
    }
    EXPECT_GT(sawRewrites, 0) << "no end came after a finished rewrite";
}

}  // namespace

int main(int argc, char** argv) {
    if (const wchar_t* table = _wgetenv(kChildVariable)) rewriteForever(table);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
#endif
