// How even a division is: per class the head counts and, for each score, mean, standard
// deviation, lowest and highest; across the classes how far the class means and sizes lie
// apart. Computed in one pass over the division's records.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "grid/grid.h"

namespace qv::report {

// 指标分数一, 指标分数二, 指标分数三, 总分: the record's columns 3 to 6.
inline constexpr int kScoreCount = 4;
inline constexpr int32_t kFirstScoreColumn = 3;
inline constexpr int32_t kSexColumn = 2;
inline constexpr int32_t kClassColumn = 7;

struct ScoreFigures {
    double mean = 0;
    double deviation = 0;  // population standard deviation: over n, not n - 1
    double lowest = 0;
    double highest = 0;
};

struct ClassFigures {
    int32_t classNumber = 0;  // 0 for the whole cohort
    int32_t students = 0;     // everybody, also a student whose sex is neither 男 nor 女
    int32_t boys = 0;         // 性别 exactly 男
    int32_t girls = 0;        // 性别 exactly 女
    // Meaningful only when students > 0.
    std::array<ScoreFigures, kScoreCount> scores{};
};

// Largest minus smallest over the classes.
struct Spread {
    // Over the classes that have students; nothing when none has.
    std::array<std::optional<double>, kScoreCount> mean{};
    // Over all classes 1 .. N, empty ones included: an empty class is as uneven as it gets.
    int32_t students = 0;
    int32_t boys = 0;
    int32_t girls = 0;
};

// A student whose class lies outside 1 .. N (pinned there): counted in no figure.
struct ApartStudent {
    std::array<std::string, 8> cells;  // the record's eight fields as the grid shows them
    int32_t classNumber = 0;
};

// How the division was balanced, when the last balancing made it: anybody holding the same
// files can redo it with this seed and check the fingerprint.
struct BalanceNote {
    uint64_t seed = 0;
    std::string fingerprint;
    bool timeCut = false;
    struct Column {
        std::string title;  // GBK
        bool numeric = true;
        double before = 0, after = 0;
    };
    std::vector<Column> columns;
};

struct BalanceReport {
    int32_t classCount = 0;
    std::vector<ClassFigures> classes;  // classes 1 .. classCount, in order
    ClassFigures overall;               // every student of classes 1 .. classCount
    Spread spread;
    std::vector<ApartStudent> apart;  // in record order
    std::optional<BalanceNote> balancing;
};

// The figures of classes 1 .. classCount over a grid whose columns are the eight record
// fields (the division grid, or the division table loaded into one). A record belongs to
// class c when its 班级 differs from c by no more than 1e-7, as in the class statistics.
BalanceReport computeBalance(const Grid& records, int32_t classCount);

// The division table's records, in table order, in a grid with the record's eight columns.
// Nothing when the table does not open.
std::optional<MemoryGrid> loadDivision(const std::filesystem::path& divisionTable);

// One cell of the report as a sheet: what the table view, the printed lines, the workbook and
// the PDF show.
struct SheetCell {
    enum class Kind { Empty, Text, Whole, Decimal };
    Kind kind = Kind::Empty;
    std::string text;  // Text: GBK
    double value = 0;  // Whole: shown as it is; Decimal: shown with two decimals

    static SheetCell makeText(std::string gbk) { return {Kind::Text, std::move(gbk), 0}; }
    static SheetCell makeWhole(double v) { return {Kind::Whole, {}, v}; }
    static SheetCell makeDecimal(double v) { return {Kind::Decimal, {}, v}; }
    // The text a reader sees: two decimals for Decimal (85.33), plain digits for Whole.
    std::string display() const;
};

using SheetRow = std::vector<SheetCell>;

// The report as rows: the column titles; one row per class; the cohort row (全体); the spread
// row (最大差距). After a balancing that made this division: an empty row, the seed and the
// fingerprint, and each balanced column's spread before and after. When students lie outside the
// classes, an empty row, a title naming the range, the record titles and one row per such student
// follow.
std::vector<SheetRow> balanceSheet(const BalanceReport& report);

// For the windows' note under the table (GBK): "种子：N  名册指纹：X  均衡后最大差距：TITLE 0.03，
// ..." and, when the time limit cut that balancing, a sentence saying so; empty without a
// balancing.
std::string balancingLine(const BalanceReport& report);

// The sheet as tab-separated lines, GBK, each ended by "\n".
std::string balanceLines(const BalanceReport& report);

// The name of score k (0 .. 3) as the record names it: 指标分数一 .. 总分.
const std::string& scoreName(int k);

}  // namespace qv::report
