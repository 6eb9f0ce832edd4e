#include "balance/optimizer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <set>
#include <tuple>

#include "support/cohort.h"
#include "text/codec.h"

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

// A group whose natural class (the first of the tied ones) holds a girl of the name of the
// boy to come in, while the third class holds a namesake of each member: no single exchange
// gathers the group anywhere, but moving the boy in and the namesake out together does.
TEST(Optimize, GathersAGroupWhoseClassHoldsANamesake) {
    const std::string boy = "M", girl = "F";
    std::vector<Student> s;
    auto add = [&](std::string id, std::string name, const std::string& sex, int32_t cls) {
        Student st;
        st.id = std::move(id);
        st.name = std::move(name);
        st.sex = sex;
        st.classNumber = cls;
        st.scores = {70, 70, 70, 210};
        s.push_back(st);
    };
    add("A", "Wang", boy, 1), add("b1", "P1", boy, 1), add("li1", "Li", girl, 1),
        add("g1", "Q1", girl, 1);
    add("B", "Li", boy, 2), add("b2", "P2", boy, 2), add("wang1", "Wang", girl, 2),
        add("g2", "Q2", girl, 2);
    add("b3", "P3", boy, 3), add("b4", "P4", boy, 3), add("li2", "Li", girl, 3),
        add("wang2", "Wang", girl, 3);
    Request request;
    request.sameNameApart = true;
    request.rules = {{"A", "B", true}};
    const Outcome out = optimize(s, 3, request);
    EXPECT_TRUE(out.contradictions.empty());
    EXPECT_TRUE(out.unmet.empty());
    EXPECT_EQ(out.classes[0], out.classes[4]);
    for (const char* name : {"Li", "Wang"}) {
        std::set<int32_t> classes;
        int32_t members = 0;
        for (std::size_t i = 0; i < s.size(); ++i)
            if (s[i].name == name) classes.insert(out.classes[i]), ++members;
        EXPECT_EQ(classes.size(), static_cast<std::size_t>(members)) << name;
    }
    EXPECT_EQ(census(s, out.classes), census(s, dealt(s)));
}

// Rosters with requests that one hidden division (same head counts and sexes per class, pins
// kept) meets: groups drawn from one hidden class, pairs from two, names shared across
// hidden classes. Every request must be met.
TEST(Optimize, MeetsEveryRequestOfFeasibleRandomRosters) {
    for (uint32_t seed = 1; seed <= 60; ++seed) {
        const int32_t classes = 3 + static_cast<int32_t>(seed % 5);
        const int32_t size = classes * (8 + static_cast<int32_t>(seed % 7));
        SCOPED_TRACE(::testing::Message()
                     << "seed " << seed << ", " << size << " students, " << classes << " classes");
        auto students = qv::testing::dealtCohort(size, classes, seed);
        std::mt19937 random(seed);
        for (int32_t i = 0; i < size; ++i) {
            students[i].name = "U" + std::to_string(i);
            students[i].pinned = random() % 10 == 0;
        }
        std::vector<int32_t> hidden = dealt(students);
        for (const std::string& sex : {students.front().sex, students.back().sex}) {
            std::vector<int32_t> who;
            for (int32_t i = 0; i < size; ++i)
                if (students[i].sex == sex && !students[i].pinned) who.push_back(i);
            std::vector<int32_t> slots;
            for (int32_t i : who) slots.push_back(hidden[i]);
            std::shuffle(slots.begin(), slots.end(), random);
            for (std::size_t j = 0; j < who.size(); ++j) hidden[who[j]] = slots[j];
        }
        auto pick = [&](auto&& accept) {
            for (;;) {
                const auto i = static_cast<int32_t>(random() % static_cast<uint32_t>(size));
                if (accept(i)) return i;
            }
        };
        Request request;
        request.sameNameApart = true;
        request.effort = 0.05;  // the requests come first; little balancing needed here
        request.sameSoundApart = seed % 2 == 0;  // ASCII names: as the written-name rule
        std::vector<std::vector<int32_t>> groups;
        std::vector<std::pair<int32_t, int32_t>> pairs;
        std::set<int32_t> used;
        for (int g = 0; g < 1 + classes / 2; ++g) {
            const int32_t first = pick([&](int32_t i) { return !used.count(i); });
            std::vector<int32_t> group{first};
            used.insert(first);
            for (int m = 1 + static_cast<int>(random() % 3); m > 0; --m) {
                const int32_t next =
                    pick([&](int32_t i) { return !used.count(i) && hidden[i] == hidden[first]; });
                request.rules.push_back({students[group.back()].id, students[next].id, true});
                group.push_back(next);
                used.insert(next);
            }
            groups.push_back(group);
        }
        for (int p = 0; p < classes + 2; ++p) {
            const int32_t a = pick([&](int32_t) { return true; });
            const int32_t b = pick([&](int32_t i) { return hidden[i] != hidden[a]; });
            request.rules.push_back({students[a].id, students[b].id, false});
            pairs.emplace_back(a, b);
        }
        for (int n = 0; n < 3; ++n) {
            std::set<int32_t> taken;
            const std::string name = "Same" + std::to_string(n);
            for (int k = 0; k < std::min(classes, 3); ++k) {
                const int32_t i = pick([&](int32_t i) {
                    return !taken.count(hidden[i]) && students[i].name[0] == 'U';
                });
                taken.insert(hidden[i]);
                students[i].name = name;
            }
        }

        if (seed % 3 == 0) {  // score bands beside the means: the requests still come first
            request.columns = scoreColumns(students);
            request.columns.push_back(bandColumn(request.columns[0], 3));
        }

        const Outcome out = optimize(students, classes, request);
        EXPECT_TRUE(out.contradictions.empty());
        EXPECT_TRUE(out.unmet.empty());
        for (const auto& group : groups)
            for (int32_t m : group) EXPECT_EQ(out.classes[m], out.classes[group[0]]);
        for (auto [a, b] : pairs) EXPECT_NE(out.classes[a], out.classes[b]);
        std::map<std::string, std::set<int32_t>> byName;
        std::map<std::string, int32_t> named;
        for (int32_t i = 0; i < size; ++i) {
            byName[students[i].name].insert(out.classes[i]);
            ++named[students[i].name];
            if (students[i].pinned) {
                EXPECT_EQ(out.classes[i], students[i].classNumber);
            }
        }
        for (const auto& [name, cls] : byName)
            EXPECT_EQ(static_cast<int32_t>(cls.size()), named[name]) << name;
        EXPECT_EQ(census(students, out.classes), census(students, dealt(students)));
    }
}

// What no arrangement can meet is said as such, and the rest is still met: a group larger
// than any class, a student to keep apart from everybody else of a class's size.
TEST(Optimize, SaysWhyARequestCannotBeMetAndMeetsTheRest) {
    auto students = qv::testing::dealtCohort(40, 4, 13, 1000);
    const auto& id = [&](int i) { return students[i].id; };
    Request request;
    for (int i = 1; i < 12; ++i) request.rules.push_back({id(0), id(i), true});  // 12 > 10
    for (int i = 0; i < 40; ++i)
        if (i < 9 || i > 12) request.rules.push_back({id(12), id(i), false});  // 3 left
    request.rules.push_back({id(20), id(21), true});
    const Outcome out = optimize(students, 4, request);
    std::map<ProblemKind, Problem> found;
    for (const auto& p : out.contradictions) found[p.kind] = p;
    ASSERT_TRUE(found.count(ProblemKind::GroupTooLarge));
    EXPECT_EQ(found[ProblemKind::GroupTooLarge].count, 12);
    EXPECT_EQ(found[ProblemKind::GroupTooLarge].limit, 10);
    ASSERT_TRUE(found.count(ProblemKind::ApartFromAll));
    EXPECT_EQ(found[ProblemKind::ApartFromAll].ids, std::vector<std::string>{id(12)});
    EXPECT_TRUE(out.unmet.empty());
    EXPECT_EQ(out.classes[20], out.classes[21]);
}

// The largest spread of class means over the four scores.
double widest(const Scores& s) {
    return *std::max_element(s.begin(), s.end());
}

// A plain search to measure against: random exchanges of two students of one sex, kept when
// the widest spread does not grow and the squared deviations of the means shrink.
double referenceSearch(const std::vector<Student>& students, int32_t classes, int64_t tries,
                       uint32_t seed) {
    std::vector<int32_t> cls = dealt(students);
    std::vector<Scores> sums(classes + 1, Scores{});
    std::vector<int32_t> sizes(classes + 1, 0);
    Scores target{};
    for (std::size_t i = 0; i < students.size(); ++i) {
        ++sizes[cls[i]];
        for (int k = 0; k < kScoreCount; ++k) {
            sums[cls[i]][k] += students[i].scores[k];
            target[k] += students[i].scores[k] / static_cast<double>(students.size());
        }
    }
    auto measure = [&](double& spread, double& squares) {
        spread = squares = 0;
        for (int k = 0; k < kScoreCount; ++k) {
            double hi = -1e300, lo = 1e300;
            for (int32_t c = 1; c <= classes; ++c) {
                const double m = sums[c][k] / sizes[c];
                hi = std::max(hi, m), lo = std::min(lo, m);
                squares += (m - target[k]) * (m - target[k]);
            }
            spread = std::max(spread, hi - lo);
        }
    };
    auto swap = [&](std::size_t a, std::size_t b) {
        for (int k = 0; k < kScoreCount; ++k) {
            const double d = students[b].scores[k] - students[a].scores[k];
            sums[cls[a]][k] += d;
            sums[cls[b]][k] -= d;
        }
        std::swap(cls[a], cls[b]);
    };
    std::mt19937_64 random(seed);
    double spread, squares;
    measure(spread, squares);
    for (int64_t t = 0; t < tries; ++t) {
        const std::size_t a = random() % students.size(), b = random() % students.size();
        if (cls[a] == cls[b] || students[a].sex != students[b].sex) continue;
        swap(a, b);
        double s2, q2;
        measure(s2, q2);
        if (s2 < spread - 1e-12 || (s2 <= spread + 1e-12 && q2 < squares - 1e-12))
            spread = s2, squares = q2;
        else
            swap(a, b);
    }
    return spread;
}

TEST(Optimize, SpreadsAtLeastAsNarrowAsAPlainSearchOfEqualEffort) {
    for (auto [size, classes, seed] : {std::tuple{400, 10, 21u}, {1000, 25, 22u}, {120, 4, 23u}}) {
        SCOPED_TRACE(::testing::Message() << size << " students, " << classes << " classes");
        const auto students = qv::testing::dealtCohort(size, classes, seed);
        Request request;
        request.seconds = 1e6;  // the budget decides
        const Outcome out = optimize(students, classes, request);
        ASSERT_FALSE(out.timeCut);
        EXPECT_LE(widest(out.spreadAfter),
                  referenceSearch(students, classes, out.steps, seed) + 1e-9);
    }
}

// Anybody re-running with the same seed gets the same classes, whatever the time limit, as
// long as it lets the budget finish; the seed is the one asked for.
TEST(Optimize, TheSeedAloneDecidesTheClasses) {
    auto students = qv::testing::dealtCohort(600, 12, 31, 300);
    Request request;
    request.sameNameApart = true;
    request.rules = {{students[1].id, students[2].id, true},
                     {students[3].id, students[4].id, false}};
    request.seed = 777;
    request.seconds = 100;
    const Outcome first = optimize(students, 12, request);
    request.seconds = 5000;
    const Outcome second = optimize(students, 12, request);
    EXPECT_FALSE(first.timeCut);
    EXPECT_FALSE(second.timeCut);
    EXPECT_EQ(first.seed, 777u);
    EXPECT_EQ(first.classes, second.classes);
    EXPECT_EQ(first.steps, second.steps);
    EXPECT_EQ(first.fingerprint, second.fingerprint);
    EXPECT_EQ(first.fingerprint.size(), 8u);

    // A limit far below what the budget needs cuts the search, and the outcome says so.
    request.seconds = 1e-9;
    const Outcome cut = optimize(students, 12, request);
    EXPECT_TRUE(cut.timeCut);
    EXPECT_LT(cut.steps, first.steps);
    EXPECT_EQ(census(students, cut.classes), census(students, dealt(students)));

    request.seconds = 100;
    request.seed = 778;
    EXPECT_NE(optimize(students, 12, request).classes, first.classes);
    students[5].scores[0] += 1;
    EXPECT_NE(optimize(students, 12, request).fingerprint, first.fingerprint);
}

TEST(Optimize, ATextColumnIsSpreadEvenly) {
    // 4 classes of 10 boys and 10 girls; the boys' schools A and B, the girls' A and C, each
    // bunched in the first classes by the dealing.
    std::vector<Student> students;
    Column school{"School", false, {}, {}};
    for (int32_t i = 0; i < 80; ++i) {
        Student s;
        s.id = std::to_string(1000 + i);
        s.sex = i < 40 ? "M" : "F";
        s.classNumber = (i % 40) / 10 + 1;
        s.scores = {double(i % 7), double(i % 5), double(i % 3), 0};
        students.push_back(s);
        school.texts.push_back(i < 40 ? (i < 16 ? "A" : "B") : (i < 60 ? "A" : "C"));
    }
    Request request;
    request.columns = {school};
    const Outcome out = optimize(students, 4, request);
    ASSERT_EQ(out.columns.size(), 1u);
    EXPECT_FALSE(out.columns[0].numeric);
    EXPECT_EQ(out.columns[0].before, 20);  // 20 of school A in class 1, none in class 3
    EXPECT_LE(out.columns[0].after, 1);
    EXPECT_EQ(out.columns[0].after, columnSpread(school, out.classes, 4));
    EXPECT_EQ(census(students, out.classes), census(students, dealt(students)));
}

// Names that sound alike: 张伟, 张玮 and 章伟 (zhang wei), 李娜 and 李纳, 单田 and 善田 (单 also
// reads shan), kept apart; seven ways of writing wang fang are more than the six classes and
// said so; 喆, outside GB2312, reads as itself only, so 王喆 is no namesake of 王哲 and 汪哲.
TEST(Optimize, KeepsNamesThatSoundAlikeApart) {
    auto students = qv::testing::dealtCohort(120, 6, 41, 100000);
    const std::vector<std::vector<std::string>> groups = {
        {"张伟", "张玮", "章伟"}, {"李娜", "李纳"},
        {"单田", "善田"},         {"王芳", "王方", "汪芳", "王放", "王访", "汪方", "王坊"},
        {"王哲", "汪哲"},         {"王喆"}};
    // Each group's students all in one class at first, where they can be.
    std::vector<std::vector<int32_t>> members(groups.size());
    int32_t next = 0;
    for (std::size_t g = 0; g < groups.size(); ++g)
        for (const auto& name : groups[g]) {
            while (students[next].classNumber != 1 + static_cast<int32_t>(g % 3)) ++next;
            students[next].name = text::utf8ToGbk(name);
            members[g].push_back(next++);
        }
    Request request;
    request.sameSoundApart = true;
    request.effort = 0.1;
    const Outcome out = optimize(students, 6, request);
    ASSERT_EQ(out.contradictions.size(), 1u);
    EXPECT_EQ(out.contradictions[0].kind, ProblemKind::SameSoundTooMany);
    EXPECT_EQ(out.contradictions[0].ids.size(), 7u);
    EXPECT_TRUE(out.unmet.empty());
    for (std::size_t g : {0u, 1u, 2u}) {
        std::set<int32_t> classes;
        for (int32_t m : members[g]) classes.insert(out.classes[m]);
        EXPECT_EQ(classes.size(), members[g].size()) << g;
    }
    // 王哲 and 汪哲 apart; with 王喆 among them they would be three in two classes.
    std::vector<Student> two = {students[members[4][0]], students[members[4][1]],
                                students[members[5][0]], students[3]};
    for (std::size_t i = 0; i < two.size(); ++i)
        two[i].classNumber = 1 + static_cast<int32_t>(i % 2);
    two[3].sex = two[1].sex;
    const Outcome small = optimize(two, 2, request);
    EXPECT_TRUE(small.contradictions.empty());
    EXPECT_TRUE(small.unmet.empty());
    EXPECT_NE(small.classes[0], small.classes[1]);
}

// Namesakes that stay together are named as their whole group in one problem, not pair by
// pair: two of three pinned to one class, and for names that sound alike, two pinned pairs.
TEST(Optimize, NamesakesLeftTogetherAreNamedAsOneGroup) {
    struct Case {
        bool sound;
        std::vector<std::string> names;  // the first two pinned to class 1, the rest free
        ProblemKind kind;
    };
    const Case cases[] = {
        {false, {"张伟", "张伟", "张伟"}, ProblemKind::SameNameNotSeparated},
        {true, {"张伟", "章伟", "张玮", "章玮"}, ProblemKind::SameSoundNotSeparated},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sound);
        auto students = qv::testing::dealtCohort(60, 4, 17, 100000);
        std::vector<std::string> ids;
        int32_t next = 0;
        for (std::size_t m = 0; m < c.names.size(); ++m) {
            while (m < 2 && students[next].classNumber != 1) ++next;
            students[next].name = text::utf8ToGbk(c.names[m]);
            students[next].pinned = m < 2;
            ids.push_back(students[next++].id);
        }
        std::sort(ids.begin(), ids.end());
        Request request;
        (c.sound ? request.sameSoundApart : request.sameNameApart) = true;
        request.effort = 0.1;
        const Outcome out = optimize(students, 4, request);
        EXPECT_TRUE(out.contradictions.empty());
        ASSERT_EQ(out.unmet.size(), 1u);
        EXPECT_EQ(out.unmet[0].kind, c.kind);
        EXPECT_EQ(out.unmet[0].ids, ids);  // in order of 学号
    }
}

// Equal class means can hide a class of the top and the weakest: score bands spread each
// band evenly, the means staying even.
TEST(Optimize, ScoreBandsComeOutEven) {
    std::vector<Student> students;
    for (int32_t i = 0; i < 48; ++i) {
        Student s;
        s.id = std::to_string(500 + i);
        s.sex = i % 2 ? "F" : "M";
        s.classNumber = i / 12 + 1;
        // Classes 1 and 2: 90 and 60 in turn; classes 3 and 4: 75 throughout.
        const double score = s.classNumber <= 2 ? (i / 2 % 2 ? 90 : 60) : 75;
        s.scores = {score, 70, 70, score + 140};
        students.push_back(s);
    }
    Request request;
    request.columns = scoreColumns(students);
    const Column bands = bandColumn(request.columns[0], 3);
    EXPECT_EQ(bands.texts[1], "003");  // a 60 among the weakest third
    EXPECT_EQ(bands.texts[2], "001");  // a 90 among the top third
    request.columns.push_back(bands);
    EXPECT_EQ(columnSpread(bands, dealt(students), 4), 8);  // band 2: none in class 1, 8 in class 3
    const Outcome out = optimize(students, 4, request);
    ASSERT_EQ(out.columns.size(), 5u);
    EXPECT_LE(out.columns[4].after, 1);
    EXPECT_LE(out.columns[0].after, out.columns[0].before + 1e-9);
    EXPECT_EQ(census(students, out.classes), census(students, dealt(students)));
}

TEST(Optimize, CancelLeavesTheDivisionAsItWas) {
    auto students = qv::testing::dealtCohort(500, 10, 11);
    int calls = 0;
    const Outcome out = optimize(students, 10, Request{}, [&](double) { return ++calls < 3; });
    EXPECT_TRUE(out.cancelled);
    EXPECT_EQ(out.classes, dealt(students));
    EXPECT_EQ(calls, 3);
}

// Classes whose means are off are weighed against every class, by single exchanges and by
// pairs of exchanges that leave each class's counts of every kind of student as they are:
// on a cohort with a fifth score and a text column whose counts are tight, the text counts
// stay within one, and every request, pin, head count and sex count holds.
TEST(Optimize, ExchangesAcrossAllClassesKeepTextCountsAndRequests) {
    for (uint32_t seed : {3u, 4u}) {
        SCOPED_TRACE(seed);
        const int32_t classes = 12;
        auto students = qv::testing::dealtCohort(classes * 40, classes, seed, 300);
        Request request;
        request.sameNameApart = true;
        request.columns = scoreColumns(students);
        Column chinese{"Chinese", true, {}, {}}, school{"School", false, {}, {}};
        std::mt19937 random(seed);
        for (std::size_t i = 0; i < students.size(); ++i) {
            students[i].pinned = random() % 20 == 0;
            chinese.numbers.push_back(60 + random() % 41);
            school.texts.push_back("S" + std::to_string(random() % 9 * (random() % 3 + 1) % 9));
        }
        for (int p = 0; p < 10; ++p)
            request.rules.push_back({students[random() % students.size()].id,
                                     students[random() % students.size()].id, false});
        request.columns.push_back(chinese);
        request.columns.push_back(school);
        const Outcome out = optimize(students, classes, request);
        EXPECT_TRUE(out.unmet.empty());
        ASSERT_EQ(out.columns.size(), 6u);
        EXPECT_LE(out.columns[5].after, 1);
        for (std::size_t k = 0; k < 5; ++k)
            EXPECT_LT(out.columns[k].after, out.columns[k].before) << k;
        for (const Rule& rule : request.rules) {
            int32_t a = -1, b = -1;
            for (std::size_t i = 0; i < students.size(); ++i) {
                if (students[i].id == rule.first) a = static_cast<int32_t>(i);
                if (students[i].id == rule.second) b = static_cast<int32_t>(i);
            }
            if (a != b) {
                EXPECT_NE(out.classes[a], out.classes[b]);
            }
        }
        for (std::size_t i = 0; i < students.size(); ++i)
            if (students[i].pinned) {
                EXPECT_EQ(out.classes[i], students[i].classNumber);
            }
        EXPECT_EQ(census(students, out.classes), census(students, dealt(students)));
    }
}

}  // namespace
}  // namespace qv::balance
