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
