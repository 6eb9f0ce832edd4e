#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "grid/column_sort.h"
#include "support/literal_sort.h"
#include "text/datetime.h"
#include "text/rules.h"

using namespace qv;

namespace {

MemoryGrid gridOf(const std::vector<std::vector<std::string>>& rows, int32_t viewType = 3) {
    MemoryGrid g(std::vector<std::string>(rows.empty() ? 2 : rows[0].size(), "t"), viewType);
    for (const auto& row : rows) {
        g.insertRow(g.rowCount());
        for (std::size_t c = 0; c < row.size(); ++c)
            g.setCellText(g.rowCount() - 1, static_cast<int32_t>(c), row[c]);
    }
    return g;
}

std::vector<std::string> column(const Grid& g, int32_t c) {
    std::vector<std::string> out;
    for (int32_t r = 0; r < g.rowCount(); ++r) out.push_back(g.cellText(r, c));
    return out;
}

using Strings = std::vector<std::string>;

TEST(ColumnSort, TextAscendingIgnoringCase) {
    // Scores sorted as text: "10" before "9", "" before everything.
    auto g = gridOf({{"9", "a"}, {"10", "b"}, {"", "c"}, {"85", "d"}});
    EXPECT_EQ(sortColumn(g, 0), kSortDone);
    EXPECT_EQ(column(g, 0), (Strings{"", "10", "85", "9"}));
    EXPECT_EQ(column(g, 1), (Strings{"c", "b", "d", "a"})) << "whole rows move";

    // "abc" and "ABC" are equal keys: they come out in reverse order, and again reversed
    // on the next click.
    auto h = gridOf({{"abc", "1"}, {"b", "2"}, {"ABC", "3"}});
    sortColumn(h, 0);
    EXPECT_EQ(column(h, 1), (Strings{"3", "1", "2"}));
    sortColumn(h, 0);
    EXPECT_EQ(column(h, 1), (Strings{"1", "3", "2"}));
    SortOptions sensitive;
    sensitive.caseSensitive = true;
    sortColumn(h, 0, sensitive);
    EXPECT_EQ(column(h, 0), (Strings{"ABC", "abc", "b"}));
}

// What a view hears: a sort changes cells of the rows and adds or removes none, so the view
// keeps its selection and current row; a batch that adds rows is a reset.
TEST(ColumnSort, ViewHearsChangedRowsNotAReset) {
    struct Heard : GridObserver {
        std::vector<std::string> notices;
        void gridReset() override { notices.push_back("reset"); }
        void rowInserted(int32_t r) override { notices.push_back("insert " + std::to_string(r)); }
        void cellChanged(int32_t r, int32_t c) override {
            notices.push_back("cell " + std::to_string(r) + "," + std::to_string(c));
        }
        void rowsChanged(int32_t first, int32_t last) override {
            notices.push_back("rows " + std::to_string(first) + ".." + std::to_string(last));
        }
    } heard;
    auto g = gridOf({{"c", "1"}, {"a", "2"}, {"b", "3"}});
    g.setObserver(&heard);
    sortColumn(g, 0);
    {
        GridUpdate batch(g);
        g.setCellText(2, 1, "x");
        g.setCellText(1, 1, "y");
    }
    {
        GridUpdate batch(g);
        g.setCellText(0, 1, "z");
        g.insertRow(3);
    }
    { GridUpdate nothing(g); }
    g.setObserver(nullptr);
    EXPECT_EQ(heard.notices, (Strings{"rows 0..2", "rows 1..2", "reset"}));
}

TEST(ColumnSort, NumbersDescendingWithTolerance) {
    SortOptions numeric;
    numeric.ascending = false;
    numeric.keyType = 3;
    auto g = gridOf({{"90", "a"}, {"85.5", "b"}, {"90.00000001", "c"}, {"100", "d"}});
    EXPECT_EQ(sortColumn(g, 0, numeric), kSortDone);
    EXPECT_EQ(column(g, 1), (Strings{"d", "c", "a", "b"}));
    // Texts without a number count as 0.
    auto h = gridOf({{"abc", "a"}, {"5", "b"}, {"", "c"}, {"-1", "d"}});
    sortColumn(h, 0, numeric);
    EXPECT_EQ(column(h, 1), (Strings{"b", "c", "a", "d"}));
}

TEST(ColumnSort, RefusalsLeaveTheGridUntouched) {
    auto g = gridOf({{"b", "1"}, {"a", "2"}});
    EXPECT_EQ(sortColumn(g, 2), kSortBadColumn);
    EXPECT_EQ(sortColumn(g, -1), kSortBadColumn);
    SortOptions four;
    four.keyType = 4;
    EXPECT_EQ(sortColumn(g, 0, four), kSortBadKeyType);
    EXPECT_EQ(column(g, 0), (Strings{"b", "a"}));
    auto list = gridOf({{"b", "1"}, {"a", "2"}}, 1);
    EXPECT_EQ(sortColumn(list, 0), kSortNotReport);
    EXPECT_EQ(column(list, 0), (Strings{"b", "a"}));
    MemoryGrid noColumns({});
    EXPECT_EQ(sortColumn(noColumns, 0), kSortBadColumn);
    // One row is rewritten unchanged; no rows is harmless.
    auto one = gridOf({{"x", "y"}});
    EXPECT_EQ(sortColumn(one, 1), kSortDone);
    EXPECT_EQ(column(one, 0), (Strings{"x"}));
    MemoryGrid empty({"a"});
    EXPECT_EQ(sortColumn(empty, 0), kSortDone);
}

TEST(ColumnSort, DateTimeKeys) {
    SortOptions dates;
    dates.keyType = 8;
    auto g = gridOf({{"2024-03-01", "a"},
                     {"2024/01/15 08:30", "b"},
                     {"not a date", "c"},
                     {"2023\xC4\xEA" "12\xD4\xC2" "31\xC8\xD5", "d"},  // 2023年12月31日
                     {"2024-01-15", "e"},
                     {"1899-12-29 06:00", "f"}});
    sortColumn(g, 0, dates);
    EXPECT_EQ(column(g, 1), (Strings{"c", "f", "d", "e", "b", "a"}));
}

std::string randomKey(std::mt19937& rng, int keyType) {
    auto pick = [&](int n) { return static_cast<int>(rng() % n); };
    if (keyType == 10) {
        static const char* pool[] = {"", "a", "A", "ab", "AB", "aB", "b", "B", "10", "9",
                                     "\xC0\xEE", "\xC0\xEE" "a", "\xD5\xC5", "\x81\x61", "\x81\x41",
                                     "z", "Z ", " z"};
        std::string s = pool[pick(18)];
        if (pick(3) == 0) s += pool[pick(18)];
        return s;
    }
    if (keyType == 8) {
        static const char* pool[] = {"2024-01-01", "2024/01/01", "2024-01-01 12:00",
                                     "1899-12-29 06:00", "1899-12-29 18:00", "1899-12-30",
                                     "0099-01-01", "garbage", "", "2024\xC4\xEA" "1\xD4\xC2" "1\xC8\xD5",
                                     "1900-02-28 23:59:59", "9999-12-31 23:00"};
        return pool[pick(12)];
    }
    static const char* pool[] = {"90", "90.00000001", "89.99999995", "90.0000002", "85.5",
                                 "100", "", "abc", "0", "-0.00000005", "1e-7", "-3", "90.0"};
    return pool[pick(13)];
}

TEST(ColumnSort, SameOrderAsTheSelectionProcedure) {
    std::mt19937 rng(20261216);
    for (int round = 0; round < 3000; ++round) {
        const int keyType = round % 3 == 0 ? 10 : round % 3 == 1 ? 6 : 8;
        const int rows = 1 + static_cast<int>(rng() % 40);
        MemoryGrid a({"k", "id", "x"}), b({"k", "id", "x"});
        for (int r = 0; r < rows; ++r) {
            const std::string key = randomKey(rng, keyType);
            for (MemoryGrid* g : {&a, &b}) {
                g->insertRow(r);
                g->setCellText(r, 0, key);
                g->setCellText(r, 1, std::to_string(r));
            }
        }
        const bool asc = rng() % 2;
        const bool cs = rng() % 4 == 0;
        SortOptions o;
        o.ascending = asc;
        o.caseSensitive = cs;
        o.keyType = keyType == 6 && rng() % 2 ? 3 : keyType;
        sortColumn(a, 0, o);
        qv::testing::literalSort(b, 0, asc, cs, keyType);
        ASSERT_EQ(column(a, 1), column(b, 1))
            << "round " << round << " key type " << keyType << " ascending " << asc;
        // A second sort of the sorted grid, as a second header click would.
        sortColumn(a, 0, o);
        qv::testing::literalSort(b, 0, asc, cs, keyType);
        ASSERT_EQ(column(a, 1), column(b, 1)) << "second click, round " << round;
    }
}

// Ordinary scores (no near-duplicates) take the fast path and still match.
TEST(ColumnSort, LargeScoreColumnsMatchTheSelectionProcedure) {
    std::mt19937 rng(7);
    MemoryGrid a({"k", "id"}), b({"k", "id"});
    for (int r = 0; r < 1500; ++r) {
        const std::string key = text::fromNumber((rng() % 1800) / 2.0);
        for (MemoryGrid* g : {&a, &b}) {
            g->insertRow(r);
            g->setCellText(r, 0, key);
            g->setCellText(r, 1, std::to_string(r));
        }
    }
    SortOptions o;
    o.ascending = false;
    o.keyType = 3;
    sortColumn(a, 0, o);
    qv::testing::literalSort(b, 0, false, false, 6);
    EXPECT_EQ(column(a, 1), column(b, 1));
}

TEST(DateTime, ParseFormatAndSerials) {
    EXPECT_DOUBLE_EQ(*text::parseDateTime("1899-12-30"), 0.0);
    EXPECT_DOUBLE_EQ(*text::parseDateTime("1900-01-01 12:00"), 2.5);
    EXPECT_DOUBLE_EQ(*text::parseDateTime("1899-12-29 06:00"), -1.25);
    EXPECT_DOUBLE_EQ(*text::parseDateTime("2024/02/29 00:00:30"), 45351 + 30.0 / 86400);
    EXPECT_FALSE(text::parseDateTime("2023-02-29"));
    EXPECT_FALSE(text::parseDateTime("2024-13-01"));
    EXPECT_FALSE(text::parseDateTime("2024-01-01 24:00"));
    EXPECT_FALSE(text::parseDateTime("2024-01-01x"));
    EXPECT_FALSE(text::parseDateTime("85"));
    const text::DateTime dt = text::dateTimeFromSerial(45351.5 + 61.0 / 86400);
    EXPECT_EQ(dt.year, 2024);
    EXPECT_EQ(dt.month, 2);
    EXPECT_EQ(dt.day, 29);
    EXPECT_EQ(dt.hour, 12);
    EXPECT_EQ(dt.minute, 1);
    EXPECT_EQ(dt.second, 1);
    // 年 月 日 时 分 秒
    const std::string ymd = "2024\xC4\xEA" "2\xD4\xC2" "29\xC8\xD5";
    EXPECT_EQ(text::formatDateTime(dt), ymd + "12\xCA\xB1" "1\xB7\xD6" "1\xC3\xEB");
    EXPECT_EQ(text::formatDateTime({2024, 2, 29, 12, 1, 0}), ymd + "12\xCA\xB1" "1\xB7\xD6");
    EXPECT_EQ(text::formatDateTime({2024, 2, 29, 12, 0, 0}), ymd + "12\xCA\xB1");
    EXPECT_EQ(text::formatDateTime({2024, 2, 29, 0, 0, 0}), ymd);
    EXPECT_EQ(text::formatDateTime({2024, 2, 29, 0, 5, 0}), ymd + "0\xCA\xB1" "5\xB7\xD6");
    // What the import writes reads back as the same date.
    EXPECT_DOUBLE_EQ(*text::parseDateTime(text::formatDateTime(dt)), 45351.5 + 61.0 / 86400);
}

}  // namespace
