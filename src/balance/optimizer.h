// Balancing a division after the dealing: swaps students between classes so that the chosen
// columns come out even (class means close together for a numeric column, each value spread
// evenly for a text column), while keeping every class's head count and its numbers of each
// sex, never moving pinned students or students outside 1 .. N, and meeting keep-together and
// keep-apart requests first.
//
// The search is a function of its input and the seed alone: a budget of steps decides where
// it stops, so anybody with the same roster, pins, requests, columns and seed gets the same
// classes on any machine. The time limit only cuts it short, and the outcome says so.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace qv::balance {

// 指标分数一, 指标分数二, 指标分数三, 总分.
constexpr int kScoreCount = 4;
using Scores = std::array<double, kScoreCount>;

struct Student {
    std::string id;    // 学号, GBK
    std::string name;  // 姓名, GBK
    std::string sex;   // 性别 as written: only students with the same text change places
    int32_t classNumber = 0;
    bool pinned = false;  // named in the pins file: never moves
    Scores scores{};
};

// A column to balance, with a value for every student in input order.
struct Column {
    std::string title;  // GBK
    bool numeric = true;
    std::vector<double> numbers;     // numeric: class means are brought together
    std::vector<std::string> texts;  // text: each value is spread evenly over the classes
    // Asked for by title alone (no values yet): the score bands of that column, this many.
    int32_t bands = 0;
};

// How many score bands a column may be split into, and how many unless said.
constexpr int32_t kMinBands = 2, kMaxBands = 100, kDefaultBands = 10;

// One row of a constraints file: two 学号 that must share a class or must not.
struct Rule {
    std::string first, second;
    bool together = true;
};

constexpr uint64_t kDefaultSeed = 20240901;

struct Request {
    std::vector<Rule> rules;
    bool sameNameApart = false;
    bool sameSoundApart = false;  // names that sound alike too (includes the written names)
    double seconds = 10;          // time limit: only cuts the search short
    uint64_t seed = kDefaultSeed;
    double effort = 1;            // the step budget, as a multiple of the usual one
    std::vector<Column> columns;  // none: the four scores
};

enum class ProblemKind : uint8_t {
    UnknownId,              // a 学号 of a rule is in no record
    TogetherAndApart,       // two students to keep apart are also joined by keep-together rules
    GroupPinnedApart,       // a keep-together group holds students that cannot share a class
    SameNameTooMany,        // more students of one name than classes
    ApartCannotMove,        // two students to keep apart share a class and neither may move
    GroupCannotGather,      // the search found no exchanges that gather the group
    ApartNotSeparated,      // the search found no exchanges that separate the pair
    GroupTooLarge,          // more students in the group (count) than in any class (limit)
    GroupNoRoom,            // no class has enough boys and girls free for the group's
    ApartFromAll,           // a student kept apart from so many that no class can take them
    SameSoundTooMany,       // more students of names that sound alike than classes
    SameNameNotSeparated,   // the search left some of one name in one class: all of them
    SameSoundNotSeparated,  // the same for names that sound alike
};

// A request that cannot be (or was not) met, with the 学号 it concerns.
struct Problem {
    ProblemKind kind;
    std::vector<std::string> ids;
    int32_t count = 0, limit = 0;  // GroupTooLarge: the group's size and the largest class
};

// How even one balanced column is: the spread of class means (numeric), or the largest
// difference between two classes in the count of one value (text).
struct ColumnSpread {
    std::string title;
    bool numeric = true;
    double before = 0, after = 0;
};

struct Outcome {
    std::vector<int32_t> classes;          // the new class of every student, in input order
    Scores spreadBefore{}, spreadAfter{};  // the four scores, whichever columns were balanced
    std::vector<ColumnSpread> columns;     // the balanced columns
    std::vector<Problem> contradictions;   // found in the requests before the search
    std::vector<Problem> unmet;            // requests the result does not meet
    int64_t swaps = 0;
    int64_t steps = 0;        // exchanges weighed: the effort the search spent
    uint64_t seed = 0;        // the seed used
    std::string fingerprint;  // of the roster searched, see fingerprint()
    bool timeCut = false;     // the time limit stopped the search before its budget
    bool cancelled = false;   // classes then equal the input's
};

// Called now and then with the share of the effort used; returning false cancels.
using Progress = std::function<bool(double fraction)>;

// Largest minus smallest class mean of each score over the classes 1 .. classCount that
// have students; 0 when fewer than two classes have students.
Scores meanSpreads(std::span<const Student> students, std::span<const int32_t> classes,
                   int32_t classCount);

// The same for one column: numeric, the spread of class means; text, the largest difference
// between two classes 1 .. classCount in the count of one value.
double columnSpread(const Column& column, std::span<const int32_t> classes, int32_t classCount);

// Score bands of a numeric column: the students by that score from the highest, split by
// rank into `bands` bands of (nearly) equal size, as a text column (value 001 for the top
// band ...) titled TITLE分数段, so that the balancing spreads each band evenly.
Column bandColumn(const Column& scores, int32_t bands);

// The four scores as columns, titled as the record names them.
std::vector<Column> scoreColumns(std::span<const Student> students);

// A short check (8 hexadecimal digits) of what the search starts from: every student's
// record, class and pin, and the balanced columns' values. Equal inputs, equal fingerprints.
std::string fingerprint(std::span<const Student> students, int32_t classCount,
                        std::span<const Column> columns);

Outcome optimize(std::span<const Student> students, int32_t classCount, const Request& request,
                 const Progress& progress = {});

}  // namespace qv::balance
