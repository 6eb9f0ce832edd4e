// A table rewritten at close survives the process being killed at any moment: afterwards
// the file holds either the old table or the new one, and it opens.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <thread>

#include "platform/files.h"
#include "support/temp_dir.h"
#include "tables/schema.h"
#include "tables/store.h"

using namespace qv::tables;

namespace {

// Keeps rewriting the table: all records removed, then `records` appended, each carrying
// the generation number in every integer field, so a mix of two writes would show.
[[noreturn]] void rewriteForever(const std::filesystem::path& path, int records) {
    for (int32_t generation = 1;; ++generation) {
        TableStore store;
        if (!store.open(path)) _exit(3);
        Table& t = *store.current();
        t.removeAllRecords();
        const int n = records + generation % 7;
        for (int i = 0; i < n; ++i) {
            t.appendBlankRecord();
            t.writeText(1, std::to_string(generation));
            for (int f = 4; f <= 8; ++f) t.writeInt(f, generation);
        }
        if (!store.close()) _exit(4);
    }
}

TEST(TableCrashSafety, KilledWhileRewritingLeavesAWholeTable) {
    qv::testing::TempDir dir;
    const auto path = dir / "fenban.edb";
    ASSERT_TRUE(qv::platform::writeWholeFile(path, emptyTableImage(TableKind::Division)));
    std::mt19937 rng(12345);
    int sawRewrites = 0;
    for (int round = 0; round < 40; ++round) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) rewriteForever(path, 5000);
        std::this_thread::sleep_for(std::chrono::microseconds(2000 + rng() % 30000));
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped by itself: " << status;

        TableStore store;
        ASSERT_TRUE(store.open(path)) << "round " << round;
        Table& t = *store.current();
        if (t.recordCount() == 0) continue;  // still the first, empty table
        ++sawRewrites;
        t.goFirst();
        const std::string generation = t.readText(1);
        const int32_t g = std::stoi(generation);
        EXPECT_EQ(t.recordCount(), 5000 + g % 7);
        for (; !t.pastLast(); t.goNext()) {
            ASSERT_EQ(t.readText(1), generation);
            for (int f = 4; f <= 8; ++f) ASSERT_EQ(t.readInt(f), g);
        }
    }
    EXPECT_GT(sawRewrites, 0) << "no kill landed after a finished rewrite";
}

}  // namespace
#endif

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
constexpr UINT kTerminated = 0xDEAD;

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
    bool terminate() {
        if (!process_) return false;
        const bool ended = TerminateProcess(process_, kTerminated);
        WaitForSingleObject(process_, INFINITE);
        DWORD code = 0;
        GetExitCodeProcess(process_, &code);
        CloseHandle(process_);
        process_ = nullptr;
        return ended && code == kTerminated;
    }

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
