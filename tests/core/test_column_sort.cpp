/*
 * Checks the column sort against orders written by hand and against a plain reference sort, and
 * checks how date-time texts are parsed and formatted. The usual pattern fills a MemoryGrid whose
 * column 1 holds row ids, sorts on column 0 and reads the ids back, because ids reveal the order
 * among equal keys, which the keys alone would hide. The randomized tests give both sorts the same
 * keys and demand the same ids. Their generators have fixed seeds, so a failing round fails again
 * on the next run.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "grid/column_sort.h"
#include "support/literal_sort.h"
#include "text/datetime.h"
#include "text/rules.h"

using namespace qv;

namespace {

// The first row sets the column count, so no later row may be longer; with no rows at all the grid
// still gets two columns. The default view type 3 is one that sortColumn accepts, while 1 makes it
// refuse with kSortNotReport.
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
    // Rows 1 and 3 tie when case is ignored, so the ids become 3, 1, 2. The second call starts
    // from that order and reverses the tie again, giving 1, 3, 2. The case-sensitive sort then has
    // no tie left: "A" is 0x41 and "a" is 0x61, so "ABC" goes first.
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
    // Writes each notice down as text, so that the kind, the range and the order of the notices
    // can be compared in one go. It is attached only after gridOf has returned, which keeps the
    // insertions that built the grid out of the list.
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
        // The edits touch row 2 and then row 1, yet one notice with the ordered range 1..2 is
        // expected once the batch goes out of scope. The braces matter: they end this batch before
        // the next one opens.
        GridUpdate batch(g);
        g.setCellText(2, 1, "x");
        g.setCellText(1, 1, "y");
    }
    {
        // An insertion outweighs the cell edit made in the same batch: a single reset is expected,
        // with no separate notice for row 0.
        GridUpdate batch(g);
        g.setCellText(0, 1, "z");
        g.insertRow(3);
    }
    { GridUpdate nothing(g); }
    g.setObserver(nullptr);
    // Four actions leave three notices: the sort, the batch of edits and the batch with an
    // insertion give one each, and the batch that changes nothing gives none.
    EXPECT_EQ(heard.notices, (Strings{"rows 0..2", "rows 1..2", "reset"}));
}

TEST(ColumnSort, NumbersDescendingWithTolerance) {
    SortOptions numeric;
    numeric.ascending = false;
    numeric.keyType = 3;
    // 90 and 90.00000001 differ by 1e-8, which is inside the tolerance of 1e-7, so they count as
    // equal and come out reversed: c before a. Going by value alone would give the same pair here,
    // which is why the chain cases further down are needed too.
    auto g = gridOf({{"90", "a"}, {"85.5", "b"}, {"90.00000001", "c"}, {"100", "d"}});
    EXPECT_EQ(sortColumn(g, 0, numeric), kSortDone);
    EXPECT_EQ(column(g, 1), (Strings{"d", "c", "a", "b"}));
    // Texts without a number count as 0.
    auto h = gridOf({{"abc", "a"}, {"5", "b"}, {"", "c"}, {"-1", "d"}});
    // "abc" and "" both count as 0, so they tie and are reversed, c before a, and land between 5
    // and -1.
    sortColumn(h, 0, numeric);
    EXPECT_EQ(column(h, 1), (Strings{"b", "c", "a", "d"}));
}

// Keys equal only through a chain (0 ~ 0.6e-7 ~ 1.2e-7, but 0 and 1.2e-7 apart) are placed by
// the path each pass walks, not by value; equal infinities never replace each other, so they
// keep their order instead of being reversed like equal finite keys.
TEST(ColumnSort, NearEqualChainsAndInfinities) {
    // The ids are the original row numbers in the order expected after the sort.
    struct Case {
        Strings keys;
        bool ascending;
        Strings ids;
    };
    // Take the third case, descending, in units of 1e-7: the keys are 1.2, 0 and 0.6. A pass
    // starts with row 0 as its candidate; 0 is lower by more than the tolerance and is passed
    // over, but 0.6 is within 1 of 1.2, counts as equal and takes over. Row 2 therefore comes
    // first although row 0 holds the larger value. Among the remaining rows 1.2 beats 0, which
    // gives 2, 0, 1.
    const Case cases[] = {
        {{"0.00000012", "0.00000006", "0"}, false, {"2", "1", "0"}},
        {{"0", "0.00000006", "0.00000012"}, false, {"2", "1", "0"}},
        {{"0.00000012", "0", "0.00000006"}, false, {"2", "0", "1"}},
        {{"0.00000012", "0", "0.00000006"}, true, {"2", "1", "0"}},
        {{"0", "0.00000012", "0.00000006"}, true, {"2", "0", "1"}},
        {{"1e999", "1e999", "5", "-1e999", "-1E999"}, false, {"0", "1", "2", "3", "4"}},
        {{"1e999", "1e999", "5", "-1e999", "-1E999"}, true, {"3", "4", "2", "0", "1"}},
        {{"5", "5", "1e999"}, true, {"1", "0", "2"}},
    };
    for (const Case& c : cases) {
        std::vector<std::vector<std::string>> rows;
        for (std::size_t r = 0; r < c.keys.size(); ++r)
            rows.push_back({c.keys[r], std::to_string(r)});
        auto g = gridOf(rows);
        SortOptions o;
        o.ascending = c.ascending;
        o.keyType = 6;
        sortColumn(g, 0, o);
        EXPECT_EQ(column(g, 1), c.ids) << c.keys[0] << " ... ascending " << c.ascending;
    }
}

TEST(ColumnSort, RefusalsLeaveTheGridUntouched) {
    auto g = gridOf({{"b", "1"}, {"a", "2"}});
    // Two columns make 0 and 1 the valid indexes, so 2 probes the first value past the end and -1
    // the first below the start.
    EXPECT_EQ(sortColumn(g, 2), kSortBadColumn);
    EXPECT_EQ(sortColumn(g, -1), kSortBadColumn);
    SortOptions four;
    four.keyType = 4;
    EXPECT_EQ(sortColumn(g, 0, four), kSortBadKeyType);
    EXPECT_EQ(column(g, 0), (Strings{"b", "a"}));
    // The data and the column are valid here, so the view type alone causes the refusal.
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
    // The byte strings are cut after a hex escape wherever a digit follows, because a C++ hex
    // escape takes in as many hex digits as it finds: "\xEA" followed directly by "12" would be
    // read as one oversized escape.
    auto g = gridOf({{"2024-03-01", "a"},
                     {"2024/01/15 08:30", "b"},
                     {"not a date", "c"},
                     {"2023\xC4\xEA"
                      "12\xD4\xC2"
                      "31\xC8\xD5",
                      "d"},  // 2023年12月31日
                     {"2024-01-15", "e"},
                     {"1899-12-29 06:00", "f"}});
    sortColumn(g, 0, dates);
    // The text that is no date comes before every real date, even the one from 1899 whose serial
    // is negative, so it cannot simply count as 0. The three ways of writing a date are ordered by
    // the moment they name and not by their characters.
    EXPECT_EQ(column(g, 1), (Strings{"c", "f", "d", "e", "b", "a"}));
}

// Key type 10 draws texts and 8 draws dates; any other value draws numbers. The pools are small on
// purpose of ties: with up to 40 rows, equal keys turn up often. Each number given to pick must
// match the length of its pool, so adding an entry means raising it as well.
std::string randomKey(std::mt19937& rng, int keyType) {
    auto pick = [&](int n) { return static_cast<int>(rng() % n); };
    if (keyType == 10) {
        // The second bytes of "\x81\x61" and "\x81\x41" are the codes of "a" and "A". Folding case
        // byte by byte would make these two double-byte characters equal, so the pair tells such a
        // fold from one that goes by characters.
        static const char* pool[] = {"",
                                     "a",
                                     "A",
                                     "ab",
                                     "AB",
                                     "aB",
                                     "b",
                                     "B",
                                     "10",
                                     "9",
                                     "\xC0\xEE",
                                     "\xC0\xEE"
                                     "a",
                                     "\xD5\xC5",
                                     "\x81\x61",
                                     "\x81\x41",
                                     "z",
                                     "Z ",
                                     " z"};
        std::string s = pool[pick(18)];
        if (pick(3) == 0) s += pool[pick(18)];
        return s;
    }
    if (keyType == 8) {
        // The first of January 2024 appears in three spellings, which gives ties between keys
        // whose texts differ.
        static const char* pool[] = {"2024-01-01",
                                     "2024/01/01",
                                     "2024-01-01 12:00",
                                     "1899-12-29 06:00",
                                     "1899-12-29 18:00",
                                     "1899-12-30",
                                     "0099-01-01",
                                     "garbage",
                                     "",
                                     "2024\xC4\xEA"
                                     "1\xD4\xC2"
                                     "1\xC8\xD5",
                                     "1900-02-28 23:59:59",
                                     "9999-12-31 23:00"};
        return pool[pick(12)];
    }
    // Around 90 the values lie 1e-8 and 5e-8 away, inside the tolerance, and 2e-7 away, outside
    // it. Around 0, both -0.00000005 and 1e-7 are near 0 but 1.5e-7 apart, so they are linked only
    // through it.
    static const char* pool[] = {"90",  "90.00000001", "89.99999995", "90.0000002",  "85.5", "100",
                                 "",    "abc",         "0",           "-0.00000005", "1e-7", "-3",
                                 "90.0"};
    return pool[pick(13)];
}

TEST(ColumnSort, SameOrderAsTheSelectionProcedure) {
    std::mt19937 rng(20261216);
    for (int round = 0; round < 3000; ++round) {
        const int keyType = round % 3 == 0 ? 10 : round % 3 == 1 ? 6 : 8;
        const int rows = 1 + static_cast<int>(rng() % 40);
        MemoryGrid a({"k", "id", "x"}), b({"k", "id", "x"});
        for (int r = 0; r < rows; ++r) {
            // Drawn once per row, outside the loop over the grids; a draw for each grid would give
            // the two sorts different data.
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
        // The reference is given 6 in every numeric round while sortColumn gets 3 or 6 at random,
        // so the test also requires both key types to order alike.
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

// Seventeen significant digits bring a double back unchanged when the text is parsed, so the tiny
// steps of a chain survive the trip through the cell text.
std::string numberText(double v) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.17g", v);
    return buf;
}

// Key texts for near-equal chains: each chain has 2 to maxLength values, each within 1e-7 of
// the one before (some steps exactly 1e-7, on the tolerance's edge; some just past it; some
// zero), so that the ends of a chain lie far apart. Anchors include large values whose spacing
// is close to the tolerance itself.
Strings chainPool(std::mt19937& rng, int chains, int maxLength) {
    // Between 2^29 and 2^30, where 1e9 lies, neighbouring doubles are about 1.19e-7 apart. A step
    // of 1e-7 there is rounded to a whole spacing, and one below half a spacing leaves the value
    // as it was.
    static const double anchors[] = {85.5, 0.0, -3.0, 2.5e-7, 1e6, 1e8, 1e9, -1e9};
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    Strings pool;
    for (int c = 0; c < chains; ++c) {
        double v = rng() % 2 ? anchors[rng() % 8] : static_cast<double>(rng() % 200) / 2.0;
        // maxLength must be at least 2, since 1 would make the divisor zero. With 2 the remainder
        // is 0 and the length is exactly 2.
        const int length = 2 + static_cast<int>(rng() % (maxLength - 1));
        // Fixed for the whole chain, so that the steps add up; a sign drawn for each step would
        // let the values drift back towards the start.
        const double direction = rng() % 2 ? 1.0 : -1.0;
        for (int k = 0; k < length; ++k) {
            pool.push_back(numberText(v));
            switch (rng() % 6) {
                case 0:
                    v += direction * 1e-7;
                    break;
                case 1:
                    v += direction * 1.0000001e-7;
                    break;
                case 2:
                    break;
                default:
                    v += direction * unit(rng) * 1e-7;
            }
        }
    }
    return pool;
}

// Infinities, the largest finite values (whose differences overflow) and texts that count as 0.
const Strings kSpecialNumbers = {
    "1e999", "-1e999",     "1.7976931348623157e308", "-1.7976931348623157e308", "", "abc",
    "-0",    "0.00000005", "\xA3\xB1\xA3\xB0"};  // full-width 10

// Returns, for each place in the sorted column, the index in keys of the row that ended up there.
// The batch is closed before the sort begins.
std::vector<int> sortedIds(const Strings& keys, const SortOptions& o) {
    MemoryGrid g({"k", "id"});
    {
        GridUpdate batch(g);
        for (std::size_t r = 0; r < keys.size(); ++r) {
            g.insertRow(static_cast<int32_t>(r));
            g.setCellText(static_cast<int32_t>(r), 0, keys[r]);
            g.setCellText(static_cast<int32_t>(r), 1, std::to_string(r));
        }
    }
    sortColumn(g, 0, o);
    std::vector<int> ids;
    for (const auto& id : column(g, 1)) ids.push_back(std::stoi(id));
    return ids;
}

TEST(ColumnSort, NearEqualChainsInTheSelectionProceduresOrder) {
    std::mt19937 rng(18021);
    for (int round = 0; round < 1500; ++round) {
        const int maxLength = 2 + static_cast<int>(rng() % 49);
        Strings pool = chainPool(rng, 1 + static_cast<int>(rng() % 3), maxLength);
        if (round % 3 == 0)
            for (int k = 0; k < 3; ++k)
                pool.push_back(kSpecialNumbers[rng() % kSpecialNumbers.size()]);
        const int rows = 1 + static_cast<int>(rng() % 100);
        MemoryGrid a({"k", "id"}), b({"k", "id"});
        for (int r = 0; r < rows; ++r) {
            // Drawing with replacement puts exact duplicates next to the near-equal values.
            const std::string key = pool[rng() % pool.size()];
            for (MemoryGrid* g : {&a, &b}) {
                g->insertRow(r);
                g->setCellText(r, 0, key);
                g->setCellText(r, 1, std::to_string(r));
            }
        }
        const bool asc = rng() % 2;
        SortOptions o;
        o.ascending = asc;
        o.keyType = rng() % 2 ? 3 : 6;
        // The second click sorts what the first one left, so the input is already grouped by key
        // and its ties are already reversed once.
        for (int click = 0; click < 2; ++click) {
            sortColumn(a, 0, o);
            qv::testing::literalSort(b, 0, asc, false, 6);
            ASSERT_EQ(column(a, 1), column(b, 1))
                << "round " << round << " click " << click << " ascending " << asc;
        }
    }
}

// Whole cohorts: scores in half points with near-equal chains among them (as a formula column
// produces), one chain spanning the whole column, and chains mixed with infinities and texts
// without a number; both directions.
TEST(ColumnSort, CohortsWithNearEqualChainsInTheSelectionProceduresOrder) {
    std::mt19937 rng(60000);
    for (int cohort = 0; cohort < 3; ++cohort) {
        Strings keys(60000);
        // About one key in ten comes from a chain; the others are half points from 10 to 99.5,
        // since rng() % 180 gives at most 179 and 89.5 + 10 is 99.5.
        if (cohort == 0) {
            const Strings chains = chainPool(rng, 40, 50);
            for (auto& k : keys)
                k = rng() % 10 == 0 ? chains[rng() % chains.size()]
                                    : text::fromNumber(static_cast<double>(rng() % 180) / 2.0 + 10);
        } else if (cohort == 1) {
            // Neighbours are always less than 1e-7 apart, but 3000 values with an average step of
            // 5e-8 cover about 1.5e-4, some 1500 times the tolerance. Equality by neighbours thus
            // links the whole column while its ends are clearly different.
            std::uniform_real_distribution<double> step(0.0, 1e-7);
            Strings chain;
            for (double v = 50; chain.size() < 3000; v += step(rng)) chain.push_back(numberText(v));
            for (auto& k : keys) k = chain[rng() % chain.size()];
        } else {
            Strings pool = chainPool(rng, 2000, 50);
            pool.insert(pool.end(), kSpecialNumbers.begin(), kSpecialNumbers.end());
            for (auto& k : keys) k = pool[rng() % pool.size()];
        }
        const bool asc = cohort == 1;
        SortOptions o;
        o.ascending = asc;
        o.keyType = 3;
        EXPECT_EQ(sortedIds(keys, o), qv::testing::literalNumberOrder(keys, asc))
            << "cohort " << cohort;
    }
}

// Ordinary scores (no near-duplicates) take the fast path and still match.
TEST(ColumnSort, LargeScoreColumnsMatchTheSelectionProcedure) {
    std::mt19937 rng(7);
    MemoryGrid a({"k", "id"}), b({"k", "id"});
    for (int r = 0; r < 1500; ++r) {
        // Different values are at least 0.5 apart, so only exact repeats tie; 1500 draws from 1800
        // values make such repeats practically certain.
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
    // Before day 0 the time of day counts away from zero: day -1 and a quarter of a day give
    // -1.25, where a plain time line would give -0.75.
    EXPECT_DOUBLE_EQ(*text::parseDateTime("1899-12-29 06:00"), -1.25);
    EXPECT_DOUBLE_EQ(*text::parseDateTime("2024/02/29 00:00:30"), 45351 + 30.0 / 86400);
    // The refusals cover a leap day in a common year, month 13, hour 24, trailing text and a bare
    // number, which must not pass for a date.
    EXPECT_FALSE(text::parseDateTime("2023-02-29"));
    EXPECT_FALSE(text::parseDateTime("2024-13-01"));
    EXPECT_FALSE(text::parseDateTime("2024-01-01 24:00"));
    EXPECT_FALSE(text::parseDateTime("2024-01-01x"));
    EXPECT_FALSE(text::parseDateTime("85"));
    // Half a day is 12:00 and 61/86400 adds 61 seconds, hence 12:01:01. The fraction has no exact
    // binary form, so this also checks that the last second is not lost.
    const text::DateTime dt = text::dateTimeFromSerial(45351.5 + 61.0 / 86400);
    EXPECT_EQ(dt.year, 2024);
    EXPECT_EQ(dt.month, 2);
    EXPECT_EQ(dt.day, 29);
    EXPECT_EQ(dt.hour, 12);
    EXPECT_EQ(dt.minute, 1);
    EXPECT_EQ(dt.second, 1);
    // 年 月 日 时 分 秒
    const std::string ymd =
        "2024\xC4\xEA"
        "2\xD4\xC2"
        "29\xC8\xD5";
    EXPECT_EQ(text::formatDateTime(dt), ymd +
                                            "12\xCA\xB1"
                                            "1\xB7\xD6"
                                            "1\xC3\xEB");
    // Units that are zero at the end are dropped: no seconds here, no minutes in the next check,
    // and no time at all at midnight.
    EXPECT_EQ(text::formatDateTime({2024, 2, 29, 12, 1, 0}), ymd +
                                                                 "12\xCA\xB1"
                                                                 "1\xB7\xD6");
    EXPECT_EQ(text::formatDateTime({2024, 2, 29, 12, 0, 0}), ymd + "12\xCA\xB1");
    EXPECT_EQ(text::formatDateTime({2024, 2, 29, 0, 0, 0}), ymd);
    // A zero hour stays when minutes follow it, since "5分" alone would not say which hour is
    // meant.
    EXPECT_EQ(text::formatDateTime({2024, 2, 29, 0, 5, 0}), ymd +
                                                                "0\xCA\xB1"
                                                                "5\xB7\xD6");
    // What the import writes reads back as the same date.
    EXPECT_DOUBLE_EQ(*text::parseDateTime(text::formatDateTime(dt)), 45351.5 + 61.0 / 86400);
}

}  // namespace
