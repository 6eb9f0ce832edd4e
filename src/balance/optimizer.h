// Balancing a division after the dealing: swaps students between classes so that the class
// means of the four scores come close together, while keeping every class's head count and
// its numbers of each sex, never moving pinned students or students outside 1 .. N, and
// meeting keep-together and keep-apart requests first.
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

// One row of a constraints file: two 学号 that must share a class or must not.
struct Rule {
    std::string first, second;
    bool together = true;
};

struct Request {
    std::vector<Rule> rules;
    bool sameNameApart = false;
    double seconds = 10;  // time limit of the search
    uint64_t seed = 20240901;
};

enum class ProblemKind : uint8_t {
    UnknownId,          // a 学号 of a rule is in no record
    TogetherAndApart,   // two students to keep apart are also joined by keep-together rules
    GroupPinnedApart,   // a keep-together group holds students that cannot share a class
    SameNameTooMany,    // more students of one name than classes
    ApartCannotMove,    // two students to keep apart share a class and neither may move
    GroupCannotGather,  // no student of the right sex to exchange for a group member
    ApartNotSeparated,  // no exchange found that separates the pair
};

// A request that cannot be (or was not) met, with the 学号 it concerns.
struct Problem {
    ProblemKind kind;
    std::vector<std::string> ids;
};

struct Outcome {
    std::vector<int32_t> classes;  // the new class of every student, in input order
    Scores spreadBefore{}, spreadAfter{};
    std::vector<Problem> contradictions;  // found in the requests before the search
    std::vector<Problem> unmet;           // requests the result does not meet
    int64_t swaps = 0;
    bool cancelled = false;  // classes then equal the input's
};

// Called now and then with the share of the time limit used; returning false cancels.
using Progress = std::function<bool(double fraction)>;

// Largest minus smallest class mean of each score over the classes 1 .. classCount that
// have students; 0 when fewer than two classes have students.
Scores meanSpreads(std::span<const Student> students, std::span<const int32_t> classes,
                   int32_t classCount);

Outcome optimize(std::span<const Student> students, int32_t classCount, const Request& request,
                 const Progress& progress = {});

}  // namespace qv::balance
