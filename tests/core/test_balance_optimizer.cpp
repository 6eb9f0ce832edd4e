#include "balance/optimizer.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <tuple>

#include "support/cohort.h"

namespace qv::balance {
namespace {

using Census = std::map<std::pair<int32_t, std::string>, int32_t>;  // (class, sex) -> heads

Census census(const std::vector<Student>& students, const std::vector<int32_t>& classes) {
    Census c;
    for (std::size_t i = 0; i < students.size(); ++i) ++c[{classes[i], students[i].sex}];
    return c;
}

std::vector<int32_t> dealt(const std::vector<Student>& students) {
    std::vector<int32_t> classes;
    for (const auto& s : students) classes.push_back(s.classNumber);
    return classes;
}

TEST(MeanSpreads, LargestMinusSmallestOverClassesWithStudents) {
    std::vector<Student> s(4);
    s[0].scores = {90, 80, 70, 240};
    s[1].scores = {80, 80, 60, 220};
    s[2].scores = {70, 60, 70, 200};
    s[3].scores = {10, 10, 10, 30};
    // Class 3 is empty and has no mean; the student in class 7 is outside the classes.
    const Scores spread = meanSpreads(s, std::vector<int32_t>{1, 1, 2, 7}, 3);
    EXPECT_DOUBLE_EQ(spread[0], 15);  // 85 - 70
    EXPECT_DOUBLE_EQ(spread[1], 20);
    EXPECT_DOUBLE_EQ(spread[2], 5);
    EXPECT_DOUBLE_EQ(spread[3], 30);
    EXPECT_EQ(meanSpreads(s, std::vector<int32_t>{1, 1, 1, 1}, 3), Scores{});
}

// The rules that always hold, on rosters of several shapes, some students pinned (inside and
// outside the classes) and some with a sex text that is neither boy nor girl.
TEST(Optimize, KeepsPinsHeadCountsAndSexesAndNarrowsTheSpreads) {
    for (auto [size, classes, seed] :
         {std::tuple{300, 6, 1u}, {1000, 20, 2u}, {97, 10, 3u}, {12, 5, 4u}}) {
        SCOPED_TRACE(::testing::Message() << size << " students, " << classes << " classes");
        auto students = qv::testing::dealtCohort(size, classes, seed, 50);
        for (int32_t i = 0; i < size; i += 7) students[i].pinned = true;
        students[3].classNumber = classes + 4;  // a pin outside the classes
        students[5].classNumber = 0;
        students[8].sex = "?";
        students[9].sex = "?";
        const auto before = dealt(students);

        Request request;
        request.seconds = 30;
        const Outcome out = optimize(students, classes, request);
        ASSERT_FALSE(out.cancelled);
        ASSERT_EQ(out.classes.size(), students.size());
        for (std::size_t i = 0; i < students.size(); ++i)
            if (students[i].pinned || before[i] < 1 || before[i] > classes) {
                EXPECT_EQ(out.classes[i], before[i]) << i;
            }
        EXPECT_EQ(census(students, out.classes), census(students, before));
        EXPECT_EQ(out.spreadBefore, meanSpreads(students, before, classes));
        EXPECT_EQ(out.spreadAfter, meanSpreads(students, out.classes, classes));
        double widestBefore = 0, widestAfter = 0;
        for (int k = 0; k < kScoreCount; ++k) {
            widestBefore = std::max(widestBefore, out.spreadBefore[k]);
            widestAfter = std::max(widestAfter, out.spreadAfter[k]);
        }
        EXPECT_LE(widestAfter, widestBefore);
        if (size >= 300) {
            EXPECT_LT(widestAfter, widestBefore / 4);
        }

        // The same input gives the same division.
        EXPECT_EQ(optimize(students, classes, request).classes, out.classes);
    }
}

TEST(Optimize, MeetsTogetherApartAndSameNameRequests) {
    auto students = qv::testing::dealtCohort(400, 8, 7, 1000);
    // Two students of the same name in one class, and a third of that name elsewhere.
    students[0].name = students[8].name = students[1].name = "Twin";
    const auto& id = [&](int i) { return students[i].id; };
    Request request;
    request.sameNameApart = true;
    request.rules = {{id(10), id(11), true},
                     {id(11), id(12), true},   // one group of three
                     {id(20), id(28), false},  // same class, apart
                     {id(30), id(38), false}};
    request.seconds = 30;
    const Outcome out = optimize(students, 8, request);
    EXPECT_TRUE(out.contradictions.empty());
    EXPECT_TRUE(out.unmet.empty());
    EXPECT_EQ(out.classes[10], out.classes[11]);
    EXPECT_EQ(out.classes[11], out.classes[12]);
    EXPECT_NE(out.classes[20], out.classes[28]);
    EXPECT_NE(out.classes[30], out.classes[38]);
    EXPECT_NE(out.classes[0], out.classes[8]);
    EXPECT_NE(out.classes[0], out.classes[1]);
    EXPECT_NE(out.classes[1], out.classes[8]);
    EXPECT_EQ(census(students, out.classes), census(students, dealt(students)));
}

TEST(Optimize, ReportsContradictionsAndWhatCannotBeMet) {
    auto students = qv::testing::dealtCohort(60, 3, 9, 1000);
    const auto& id = [&](int i) { return students[i].id; };
    students[0].pinned = students[1].pinned = true;  // classes 1 and 2
    students[3].pinned = students[6].pinned = true;  // both in class 1
    for (int i : {40, 41, 42, 43}) students[i].name = "Same";
    Request request;
    request.sameNameApart = true;
    request.rules = {{"nobody", id(5), true},
                     {id(0), id(1), true},  // pinned to two classes
                     {id(20), id(21), true},
                     {id(20), id(21), false},  // together and apart
                     {id(3), id(6), false}};   // pinned together
    const Outcome out = optimize(students, 3, request);
    std::set<std::pair<ProblemKind, std::vector<std::string>>> found;
    for (const auto& p : out.contradictions) found.insert({p.kind, p.ids});
    EXPECT_TRUE(found.count({ProblemKind::UnknownId, {"nobody"}}));
    EXPECT_TRUE(found.count({ProblemKind::GroupPinnedApart, {id(0), id(1)}}));
    EXPECT_TRUE(found.count({ProblemKind::TogetherAndApart, {id(20), id(21)}}));
    EXPECT_TRUE(found.count({ProblemKind::SameNameTooMany, {id(40), id(41), id(42), id(43)}}));
    ASSERT_EQ(out.unmet.size(), 1u);
    EXPECT_EQ(out.unmet[0].kind, ProblemKind::ApartCannotMove);
    EXPECT_EQ(out.unmet[0].ids, (std::vector<std::string>{id(3), id(6)}));
    EXPECT_EQ(out.classes[20], out.classes[21]);  // the group is still gathered
}

TEST(Optimize, CancelLeavesTheDivisionAsItWas) {
    auto students = qv::testing::dealtCohort(500, 10, 11);
    int calls = 0;
    const Outcome out = optimize(students, 10, Request{}, [&](double) { return ++calls < 3; });
    EXPECT_TRUE(out.cancelled);
    EXPECT_EQ(out.classes, dealt(students));
    EXPECT_EQ(calls, 3);
}

}  // namespace
}  // namespace qv::balance
