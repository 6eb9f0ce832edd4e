#include "balance/optimizer.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <limits>
#include <map>
#include <numeric>
#include <string_view>
#include <unordered_map>

#include "text/pronunciation.h"
#include "text/texts.h"

namespace qv::balance {

namespace {

using Clock = std::chrono::steady_clock;
constexpr double kInf = std::numeric_limits<double>::infinity();
// Spreads are compared in steps of the means; rounding in sums of many scores stays far below.
constexpr double kEps = 1e-6;

// The step budget: exchanges weighed, a fixed part and a part per student. Enough for rosters
// of tens of thousands to reach the step of their means; the time limit is only a cap.
constexpr int64_t kBaseSteps = 6'000'000;
constexpr int64_t kStepsPerStudent = 1'500;
// A text value's count one student away from its fair share in a class weighs as much as a
// class mean this many steps away: evenly spread values come first, then the means.
constexpr double kTextWeight = 100;
// Classes weighed for each text count mended: the exchange that moves the means least.
constexpr std::size_t kMendTries = 64;
// The clock is read (and the progress told) once per this many steps.
constexpr int64_t kCheckEvery = 4096;
// With text columns, single exchanges that change a class's text values are weighed only
// with this many classes (the most promising): they rarely keep the counts within bounds,
// and paired exchanges, weighed with every class, find far more.
constexpr int32_t kSinglePartners = 16;
// Rounds of handing a class's deviation on to another; how much the squared deviations may
// grow by such a move (two exchanges' worth of one step each way); and for how many such
// moves a class that handed one on takes none back.
constexpr int32_t kSidewaysRounds = 20;
constexpr double kSidewaysLoss = 4.5;
constexpr int64_t kTabu = 200;

// A small generator with a fixed definition, so a seed gives the same search on every
// platform and standard library.
class Random {
  public:
    explicit Random(uint64_t seed) : state_(seed) {}
    uint64_t next() {
        uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // Uniform enough below n (n > 0): the high half times n.
    uint32_t below(uint32_t n) { return static_cast<uint32_t>(((next() >> 32) * n) >> 32); }

  private:
    uint64_t state_;
};

class UnionFind {
  public:
    explicit UnionFind(std::size_t n) : parent_(n) { std::iota(parent_.begin(), parent_.end(), 0); }
    int32_t find(int32_t x) {
        while (parent_[x] != x) x = parent_[x] = parent_[parent_[x]];
        return x;
    }
    void unite(int32_t a, int32_t b) {
        a = find(a), b = find(b);
        if (a != b) parent_[std::max(a, b)] = std::min(a, b);
    }

  private:
    std::vector<int32_t> parent_;
};

// The finest step the values of a numeric column move in (1 for whole scores, 0.5 for halves
// ...): class means of n students then differ by multiples of step / n.
double valueStep(const std::vector<double>& values) {
    for (double step : {1.0, 0.5, 0.1, 0.05, 0.01, 0.001}) {
        const bool fits = std::all_of(values.begin(), values.end(), [&](double v) {
            const double q = v / step;
            return std::fabs(q - std::round(q)) < 1e-6;
        });
        if (fits) return step;
    }
    return 0.0001;
}

// How a name may be read: every choice of one toneless reading per character (a character
// without a reading, outside GB2312 or not Chinese, reads as itself), at most 81 of them.
// Two names sound alike when they share one.
std::vector<std::string> soundKeys(std::string_view name) {
    std::vector<std::string> keys{""};
    for (std::size_t at = 0; at < name.size();) {
        const std::size_t width =
            static_cast<unsigned char>(name[at]) >= 0x81 && at + 1 < name.size() ? 2 : 1;
        const std::string_view character = name.substr(at, width);
        at += width;
        std::vector<std::string_view> readings = text::readingsOf(character);
        if (readings.empty()) readings.push_back(character);
        std::vector<std::string> next;
        for (const auto& key : keys)
            for (const auto& reading : readings) {
                if (next.size() >= 81) break;
                next.push_back(key + std::string(reading) + '\x1F');
            }
        keys = std::move(next);
    }
    return keys;
}

// The means of the classes that have students, with the two highest and two lowest of each
// numeric column kept aside, so that the spread after exchanging two students of classes x
// and y is known without looking at the other classes again.
struct Extremes {
    struct Entry {
        double mean;
        int32_t cls;
    };
    std::vector<std::array<Entry, 3>> top, bottom;
    std::vector<double> spread;  // in steps of the column's means
};

// Where a search stands: text values off their fair shares, then the widest spread of a
// numeric column in steps, then how far the class figures lie from the overall ones.
struct Standing {
    int64_t uneven =
        0;  // counts of a text value in a class beyond the floor or ceiling of its share
    double widest = kInf;
    double deviation = kInf;
    bool betterThan(const Standing& o) const {
        if (uneven != o.uneven) return uneven < o.uneven;
        if (widest < o.widest - kEps) return true;
        if (widest > o.widest + kEps) return false;
        return deviation < o.deviation - 1e-9 * std::max(1.0, o.deviation);
    }
};

class Search {
  public:
    Search(std::span<const Student> students, int32_t classCount, const Request& request,
           std::span<const Column> columns, const Progress& progress)
        : s_(students),
          n_(classCount),
          request_(request),
          progress_(progress),
          start_(Clock::now()),
          cls_(students.size()),
          movable_(students.size()),
          sex_(students.size()),
          partners_(students.size()),
          random_(request.seed) {
        for (std::size_t i = 0; i < s_.size(); ++i) {
            cls_[i] = s_[i].classNumber;
            movable_[i] = inRange(cls_[i]) && !s_[i].pinned;
        }
        internSexes();
        readColumns(columns);
        tally();
        const double effort =
            std::isfinite(request.effort) && request.effort > 0 ? request.effort : 1;
        budget_ = static_cast<int64_t>(
            effort *
            static_cast<double>(kBaseSteps + kStepsPerStudent * static_cast<int64_t>(s_.size())));
        budget_ = std::max<int64_t>(budget_, 1);
    }

    Outcome run() {
        Outcome out;
        out.seed = request_.seed;
        readRequests(out);
        if (!stopped()) gatherGroups();
        if (!stopped()) separatePairs();
        if (!stopped()) repair();
        buildPools();
        if (!stopped()) balanceColumns();
        if (cancelled_) {
            out.cancelled = true;
            out.classes.assign(cls_.size(), 0);
            for (std::size_t i = 0; i < s_.size(); ++i) out.classes[i] = s_[i].classNumber;
            return out;
        }
        out.classes = cls_;
        out.swaps = swaps_;
        out.steps = steps_;
        out.timeCut = timeCut_;
        listUnmet(out);
        return out;
    }

  private:
    struct Group {
        std::vector<int32_t> members;
        int32_t fixed = 0;   // class of a member that cannot move, 0 when none
        int32_t target = 0;  // the class the group is gathered in
        bool gathered = false;
    };

    bool inRange(int32_t c) const { return c >= 1 && c <= n_; }
    bool stopped() const { return cancelled_ || timeCut_ || spent_; }

    void internSexes() {
        std::map<std::string_view, int32_t> keys;
        for (std::size_t i = 0; i < s_.size(); ++i)
            sex_[i] = keys.try_emplace(s_[i].sex, static_cast<int32_t>(keys.size())).first->second;
        sexCount_ = static_cast<int32_t>(keys.size());
    }

    void readColumns(std::span<const Column> columns) {
        const std::size_t n = s_.size();
        for (const Column& c : columns) (c.numeric ? numericCount_ : textCount_) += 1;
        values_.assign(n * numericCount_, 0);
        categories_.assign(n * textCount_, 0);
        int32_t k = 0, t = 0;
        for (const Column& c : columns) {
            if (c.numeric) {
                for (std::size_t i = 0; i < n; ++i)
                    values_[i * numericCount_ + k] = i < c.numbers.size() ? c.numbers[i] : 0;
                scale_.push_back(1.0);  // set in tally() from the step of the means
                steps_of_.push_back(valueStep(c.numbers));
                ++k;
            } else {
                std::map<std::string_view, int32_t> keys;
                static const std::string kEmpty;
                for (std::size_t i = 0; i < n; ++i) {
                    const std::string& v = i < c.texts.size() ? c.texts[i] : kEmpty;
                    categories_[i * textCount_ + t] =
                        keys.try_emplace(v, static_cast<int32_t>(keys.size())).first->second;
                }
                // Numbered in order of the text, so the search does not depend on row order.
                std::vector<int32_t> rank(keys.size());
                int32_t r = 0;
                for (auto& [text, id] : keys) rank[id] = r++;
                for (std::size_t i = 0; i < n; ++i)
                    categories_[i * textCount_ + t] = rank[categories_[i * textCount_ + t]];
                valueOffset_.push_back(valueTotal_);
                valueTotal_ += static_cast<int32_t>(keys.size());
                valueColumn_.resize(static_cast<std::size_t>(valueTotal_), t);
                ++t;
            }
        }
        valueOffset_.push_back(valueTotal_);
        std::map<std::vector<int32_t>, int32_t> kinds;
        kind_.assign(n, 0);
        for (std::size_t i = 0; i < n; ++i) {
            const auto first = categories_.begin() + static_cast<std::ptrdiff_t>(i * textCount_);
            kind_[i] = kinds
                           .try_emplace(std::vector<int32_t>(first, first + textCount_),
                                        static_cast<int32_t>(kinds.size()))
                           .first->second;
        }
    }

    double value(int32_t i, int32_t k) const {
        return values_[static_cast<std::size_t>(i) * numericCount_ + k];
    }
    int32_t category(int32_t i, int32_t t) const {
        return valueOffset_[t] + categories_[static_cast<std::size_t>(i) * textCount_ + t];
    }
    double& sum(int32_t c, int32_t k) {
        return sums_[static_cast<std::size_t>(c) * numericCount_ + k];
    }
    double sum(int32_t c, int32_t k) const {
        return sums_[static_cast<std::size_t>(c) * numericCount_ + k];
    }
    int32_t& count(int32_t c, int32_t v) {
        return counts_[static_cast<std::size_t>(c) * valueTotal_ + v];
    }
    int32_t count(int32_t c, int32_t v) const {
        return counts_[static_cast<std::size_t>(c) * valueTotal_ + v];
    }

    void tally() {
        sums_.assign(static_cast<std::size_t>(n_ + 1) * numericCount_, 0);
        counts_.assign(static_cast<std::size_t>(n_ + 1) * valueTotal_, 0);
        sizes_.assign(static_cast<std::size_t>(n_ + 1), 0);
        classList_.assign(static_cast<std::size_t>(n_ + 1), {});
        listPos_.assign(s_.size(), -1);
        std::vector<double> total(numericCount_, 0);
        std::vector<double> valueTotals(valueTotal_, 0);
        int64_t counted = 0;
        for (std::size_t i = 0; i < s_.size(); ++i) {
            const auto a = static_cast<int32_t>(i);
            const int32_t c = cls_[i];
            if (!inRange(c)) continue;
            ++sizes_[c];
            ++counted;
            listPos_[a] = static_cast<int32_t>(classList_[c].size());
            classList_[c].push_back(a);
            for (int32_t k = 0; k < numericCount_; ++k) {
                sum(c, k) += value(a, k);
                total[k] += value(a, k);
            }
            for (int32_t t = 0; t < textCount_; ++t) {
                ++count(c, category(a, t));
                valueTotals[category(a, t)] += 1;
            }
        }
        int32_t largest = 1;
        for (int32_t c = 1; c <= n_; ++c)
            if (sizes_[c] > 0) {
                active_.push_back(c);
                largest = std::max(largest, sizes_[c]);
            }
        target_.assign(numericCount_, 0);
        for (int32_t k = 0; k < numericCount_; ++k) {
            target_[k] = counted ? total[k] / static_cast<double>(counted) : 0;
            // Deviations are counted in steps of the means, so columns of any scale weigh
            // alike and "at the step" is 1.
            scale_[k] = static_cast<double>(largest) / steps_of_[k];
        }
        share_.assign(valueTotal_, 0);
        for (int32_t v = 0; v < valueTotal_; ++v)
            share_[v] = counted ? valueTotals[v] / static_cast<double>(counted) : 0;
        // Means of classes of the largest size lie on a grid one step apart, this far below
        // the overall mean: two points of it are within reach of every such class.
        band_.assign(numericCount_, 0);
        for (int32_t k = 0; k < numericCount_; ++k) {
            const double at = target_[k] * scale_[k];
            band_[k] = at - std::floor(at);
        }
        // With classes of one size and values on their steps, class means lie on one grid
        // and an exchange changes the squared deviations by an even number of squared
        // steps: one that cannot gain two need not be weighed.
        bool grid = std::all_of(active_.begin(), active_.end(),
                                [&](int32_t c) { return sizes_[c] == largest; });
        for (int32_t k = 0; k < numericCount_ && grid; ++k)
            for (std::size_t i = 0; i < s_.size() && grid; ++i) {
                const double q = value(static_cast<int32_t>(i), k) / steps_of_[k];
                grid = std::fabs(q - std::round(q)) < 1e-6;
            }
        leastGain_ = grid ? 2 : 0;
        // The key column: the one whose values spread over most steps, so that a stretch of
        // it holds fewest students.
        double widestSpread = -1;
        for (int32_t k = 0; k < numericCount_; ++k) {
            double squares = 0;
            for (std::size_t i = 0; i < s_.size(); ++i) {
                const double d = value(static_cast<int32_t>(i), k) - target_[k];
                squares += d * d;
            }
            const double spread =
                std::sqrt(squares / std::max<double>(1, s_.size())) / steps_of_[k];
            if (spread > widestSpread) widestSpread = spread, keyColumn_ = k;
        }
    }

    // ---- requests ---------------------------------------------------------------------

    void readRequests(Outcome& out) {
        std::unordered_map<std::string_view, std::vector<int32_t>> byId;
        for (std::size_t i = 0; i < s_.size(); ++i)
            byId[s_[i].id].push_back(static_cast<int32_t>(i));
        auto lookup = [&](const std::string& id) -> const std::vector<int32_t>* {
            const auto it = byId.find(id);
            return it == byId.end() ? nullptr : &it->second;
        };

        UnionFind groups(s_.size());
        std::vector<std::pair<const std::vector<int32_t>*, const std::vector<int32_t>*>> apart;
        std::vector<const Rule*> apartRules;
        std::vector<std::string> unknown;
        for (const Rule& rule : request_.rules) {
            const auto* a = lookup(rule.first);
            const auto* b = lookup(rule.second);
            if (!a) unknown.push_back(rule.first);
            if (!b) unknown.push_back(rule.second);
            if (!a || !b) continue;
            if (rule.together) {
                for (int32_t x : *a)
                    for (int32_t y : *b) groups.unite(x, y);
                for (int32_t y : *b) groups.unite(a->front(), y);
            } else {
                apart.emplace_back(a, b);
                apartRules.push_back(&rule);
            }
        }
        std::sort(unknown.begin(), unknown.end());
        unknown.erase(std::unique(unknown.begin(), unknown.end()), unknown.end());
        for (auto& id : unknown) out.contradictions.push_back({ProblemKind::UnknownId, {id}});

        // Keep-together groups, and those that no arrangement can gather: fixed members in
        // different classes (or outside the classes), more students than a class holds, or
        // more of one sex than any class where the group could go has.
        std::map<int32_t, std::vector<int32_t>> members;
        for (std::size_t i = 0; i < s_.size(); ++i) {
            members[groups.find(static_cast<int32_t>(i))].push_back(static_cast<int32_t>(i));
        }
        groupOf_.assign(s_.size(), -1);
        int32_t largest = 0;
        for (int32_t c : active_) largest = std::max(largest, sizes_[c]);
        for (auto& [root, list] : members) {
            if (list.size() < 2) continue;
            int32_t fixed = 0;
            bool conflict = false;
            for (int32_t m : list) {
                if (movable_[m]) continue;
                if (!inRange(cls_[m]) || (fixed != 0 && fixed != cls_[m])) conflict = true;
                fixed = cls_[m];
            }
            if (conflict) {
                out.contradictions.push_back({ProblemKind::GroupPinnedApart, idsOf(list)});
                continue;
            }
            const int32_t limit = fixed ? sizes_[fixed] : largest;
            if (static_cast<int32_t>(list.size()) > limit) {
                Problem p{ProblemKind::GroupTooLarge, idsOf(list)};
                p.count = static_cast<int32_t>(list.size());
                p.limit = limit;
                out.contradictions.push_back(std::move(p));
                continue;
            }
            const auto g = static_cast<int32_t>(groups_.size());
            for (int32_t m : list) groupOf_[m] = g;
            groups_.push_back({list, fixed});
        }
        // Room by sex: seats of each sex in a class that are not taken by pinned students.
        for (auto& group : groups_) {
            bool room = false;
            for (int32_t c : active_) {
                if (group.fixed && c != group.fixed) continue;
                if (roomFor(group, c, /*pinnedOnly=*/true)) room = true;
            }
            if (!room) {
                out.contradictions.push_back({ProblemKind::GroupNoRoom, idsOf(group.members)});
                for (int32_t m : group.members) groupOf_[m] = -1;
                group.members.clear();
            }
        }

        for (std::size_t r = 0; r < apart.size(); ++r) {
            bool contradicted = false;
            for (int32_t x : *apart[r].first)
                for (int32_t y : *apart[r].second) {
                    if (x == y) continue;
                    if (groupOf_[x] >= 0 && groupOf_[x] == groupOf_[y])
                        contradicted = true;
                    else
                        addPartners(x, y);
                }
            if (contradicted)
                out.contradictions.push_back(
                    {ProblemKind::TogetherAndApart, {apartRules[r]->first, apartRules[r]->second}});
        }

        if (request_.sameNameApart || request_.sameSoundApart) {
            // Students of one name, or of names that sound alike, each group to be spread
            // over different classes.
            std::map<std::string_view, std::vector<int32_t>> byName;
            for (std::size_t i = 0; i < s_.size(); ++i)
                if (!s_[i].name.empty() && inRange(cls_[i]))
                    byName[s_[i].name].push_back(static_cast<int32_t>(i));
            std::vector<std::vector<int32_t>> nameGroups;
            if (request_.sameSoundApart) {
                std::vector<std::string_view> names;
                for (auto& [name, list] : byName) names.push_back(name);
                UnionFind alike(names.size());
                std::map<std::string, int32_t> firstWithKey;
                for (std::size_t n = 0; n < names.size(); ++n)
                    for (const std::string& key : soundKeys(names[n])) {
                        const auto [it, added] =
                            firstWithKey.try_emplace(key, static_cast<int32_t>(n));
                        if (!added) alike.unite(it->second, static_cast<int32_t>(n));
                    }
                std::map<int32_t, std::vector<int32_t>> components;
                for (std::size_t n = 0; n < names.size(); ++n) {
                    auto& c = components[alike.find(static_cast<int32_t>(n))];
                    const auto& list = byName[names[n]];
                    c.insert(c.end(), list.begin(), list.end());
                }
                for (auto& [root, list] : components) nameGroups.push_back(std::move(list));
            } else {
                for (auto& [name, list] : byName) nameGroups.push_back(std::move(list));
            }
            nameGroupOf_.assign(s_.size(), -1);
            for (auto& list : nameGroups) {
                if (list.size() < 2) continue;
                if (list.size() > static_cast<std::size_t>(n_)) {
                    std::sort(list.begin(), list.end());
                    out.contradictions.push_back({request_.sameSoundApart
                                                      ? ProblemKind::SameSoundTooMany
                                                      : ProblemKind::SameNameTooMany,
                                                  idsOf(list)});
                    continue;
                }
                std::sort(list.begin(), list.end());
                for (int32_t m : list) nameGroupOf_[m] = static_cast<int32_t>(nameGroups_.size());
                nameGroups_.push_back(list);
                for (std::size_t i = 0; i < list.size(); ++i)
                    for (std::size_t j = i + 1; j < list.size(); ++j) {
                        const int32_t x = list[i], y = list[j];
                        if (groupOf_[x] >= 0 && groupOf_[x] == groupOf_[y])
                            out.contradictions.push_back(
                                {ProblemKind::TogetherAndApart, {s_[x].id, s_[y].id}});
                        else
                            addPartners(x, y);
                    }
            }
        }
        for (auto& p : partners_) {
            std::sort(p.begin(), p.end());
            p.erase(std::unique(p.begin(), p.end()), p.end());
        }
        std::sort(pairs_.begin(), pairs_.end());
        pairs_.erase(std::unique(pairs_.begin(), pairs_.end()), pairs_.end());

        // A student kept apart from so many that every class would have to seat one of them.
        crowded_.assign(s_.size(), 0);
        int64_t inClasses = 0;
        for (int32_t c : active_) inClasses += sizes_[c];
        for (std::size_t i = 0; i < s_.size(); ++i) {
            const auto a = static_cast<int32_t>(i);
            if (partners_[a].empty() || !inRange(cls_[a])) continue;
            int64_t others = inClasses - 1;
            for (int32_t p : partners_[a])
                if (inRange(cls_[p])) --others;
            bool somewhere = false;
            for (int32_t c : active_) {
                if (!movable_[a] && c != cls_[a]) continue;
                // A pinned pair in one class is said as such (ApartCannotMove) after the search.
                const bool pinnedPartner =
                    movable_[a] &&
                    std::any_of(partners_[a].begin(), partners_[a].end(),
                                [&](int32_t p) { return !movable_[p] && cls_[p] == c; });
                if (!pinnedPartner && others >= sizes_[c] - 1) somewhere = true;
            }
            if (!somewhere) {
                crowded_[a] = 1;
                out.contradictions.push_back({ProblemKind::ApartFromAll, {s_[a].id}});
            }
        }
        // Their requests are given up, so that they hold no other request back.
        for (std::size_t i = 0; i < s_.size(); ++i) {
            if (!crowded_[i]) continue;
            for (int32_t p : partners_[i]) {
                auto& back = partners_[p];
                back.erase(std::remove(back.begin(), back.end(), static_cast<int32_t>(i)),
                           back.end());
            }
            partners_[i].clear();
        }
        pairs_.erase(
            std::remove_if(pairs_.begin(), pairs_.end(),
                           [&](auto p) { return crowded_[p.first] || crowded_[p.second]; }),
            pairs_.end());
    }

    void addPartners(int32_t x, int32_t y) {
        partners_[x].push_back(y);
        partners_[y].push_back(x);
        pairs_.emplace_back(std::min(x, y), std::max(x, y));
    }

    std::vector<std::string> idsOf(const std::vector<int32_t>& list) const {
        std::vector<std::string> ids;
        for (int32_t m : list) ids.push_back(s_[m].id);
        return ids;
    }

    // ---- moves --------------------------------------------------------------------------

    // Whether a, moved to b's class, and b, moved to a's, keep away from their partners.
    // `ignore`, a student about to leave, does not count.
    bool keepsApart(int32_t a, int32_t b, int32_t ignore = -1) const {
        for (int32_t p : partners_[a])
            if (p != b && p != ignore && cls_[p] == cls_[b]) return false;
        for (int32_t p : partners_[b])
            if (p != a && p != ignore && cls_[p] == cls_[a]) return false;
        return true;
    }

    // Change of the sum of squared deviations (of class means in steps, of value counts in
    // students) if a and b change places. Each call is one step of the budget.
    // One exchange weighed: one step of the budget.
    void tick() {
        ++steps_;
        if ((steps_ & (kCheckEvery - 1)) == 0) checkTime();
        if (steps_ >= budget_) spent_ = true;
    }

    double gain(int32_t a, int32_t b) {
        tick();
        return gainOf(a, b);
    }

    double gainOf(int32_t a, int32_t b) const {
        return numericGain(a, b) + kTextWeight * textGain(a, b);
    }

    double numericGain(int32_t a, int32_t b) const {
        const int32_t x = cls_[a], y = cls_[b];
        double g = 0;
        const double nx = sizes_[x], ny = sizes_[y];
        for (int32_t k = 0; k < numericCount_; ++k) {
            const double d = value(b, k) - value(a, k);
            if (d == 0) continue;
            const double ex = (sum(x, k) / nx - target_[k]) * scale_[k];
            const double ey = (sum(y, k) / ny - target_[k]) * scale_[k];
            const double dx = d / nx * scale_[k], dy = -d / ny * scale_[k];
            g += dx * (2 * ex + dx) + dy * (2 * ey + dy);
        }
        return g;
    }

    // Change of the squared deviations of the counts of text values from their fair shares.
    double textGain(int32_t a, int32_t b) const {
        const int32_t x = cls_[a], y = cls_[b];
        const double nx = sizes_[x], ny = sizes_[y];
        double g = 0;
        for (int32_t t = 0; t < textCount_; ++t) {
            const int32_t va = category(a, t), vb = category(b, t);
            if (va == vb) continue;
            const double fxa = count(x, va) - nx * share_[va], fxb = count(x, vb) - nx * share_[vb];
            const double fya = count(y, va) - ny * share_[va], fyb = count(y, vb) - ny * share_[vb];
            g += 2 * (fxb - fxa) + 2 + 2 * (fya - fyb) + 2;
        }
        return g;
    }

    // How far a count of a text value in class c lies outside the floor and ceiling of its
    // fair share there.
    int32_t outside(int32_t c, int32_t v, int32_t n) const {
        const double fair = sizes_[c] * share_[v];
        const auto lo = static_cast<int32_t>(std::floor(fair + kEps));
        const auto hi = static_cast<int32_t>(std::ceil(fair - kEps));
        return std::max(0, lo - n) + std::max(0, n - hi);
    }

    // Change of the counts outside their floors and ceilings if a and b change places:
    // exchanges that keep every count within its bounds are as good as one another for the
    // text columns, which leaves the means far more exchanges to choose from.
    int32_t boundsChange(int32_t a, int32_t b) const {
        const int32_t x = cls_[a], y = cls_[b];
        int32_t g = 0;
        for (int32_t t = 0; t < textCount_; ++t) {
            const int32_t va = category(a, t), vb = category(b, t);
            if (va == vb) continue;
            const int32_t xa = count(x, va), xb = count(x, vb);
            const int32_t ya = count(y, va), yb = count(y, vb);
            g += outside(x, va, xa - 1) - outside(x, va, xa) + outside(x, vb, xb + 1) -
                 outside(x, vb, xb) + outside(y, va, ya + 1) - outside(y, va, ya) +
                 outside(y, vb, yb - 1) - outside(y, vb, yb);
        }
        return g;
    }

    // Change of the sum of eighth powers of the deviations of class means (in steps) if a
    // and b change places: it weighs the classes at the ends most, so that the narrowing
    // brings each of them in even while another still holds the widest spread.
    double tailGain(int32_t a, int32_t b) const {
        const int32_t x = cls_[a], y = cls_[b];
        const double nx = sizes_[x], ny = sizes_[y];
        double g = 0;
        auto p8 = [](double v) {
            const double q = v * v * v * v;
            return q * q;
        };
        for (int32_t k = 0; k < numericCount_; ++k) {
            const double d = value(b, k) - value(a, k);
            if (d == 0) continue;
            const double ex = (sum(x, k) / nx - target_[k]) * scale_[k];
            const double ey = (sum(y, k) / ny - target_[k]) * scale_[k];
            g += p8(ex + d / nx * scale_[k]) - p8(ex) + p8(ey - d / ny * scale_[k]) - p8(ey);
        }
        return g + kTextWeight * boundsChange(a, b) + numericGain(a, b) * 1e-3;
    }

    // The sum the narrowing weighs: eighth powers of the class means' deviations (in steps),
    // then the counts of text values outside their floors and ceilings.
    double tail() const {
        double d = 0;
        for (int32_t c : active_) {
            for (int32_t k = 0; k < numericCount_; ++k) {
                const double e = (sum(c, k) / sizes_[c] - target_[k]) * scale_[k];
                const double q = e * e * e * e;
                d += q * q;
            }
            for (int32_t v = 0; v < valueTotal_; ++v) d += kTextWeight * outside(c, v, count(c, v));
        }
        return d;
    }

    void exchange(int32_t a, int32_t b) {
        const int32_t x = cls_[a], y = cls_[b];
        for (int32_t k = 0; k < numericCount_; ++k) {
            const double d = value(b, k) - value(a, k);
            sum(x, k) += d;
            sum(y, k) -= d;
        }
        for (int32_t t = 0; t < textCount_; ++t) {
            const int32_t va = category(a, t), vb = category(b, t);
            --count(x, va), ++count(x, vb);
            --count(y, vb), ++count(y, va);
        }
        std::swap(cls_[a], cls_[b]);
        if (!sortedPools_.empty()) {
            resort(a, b, x, y);
            kindStale_[x] = kindStale_[y] = 1;
            changed_[x] = changed_[y] = ++version_;
        }
        std::swap(classList_[x][listPos_[a]], classList_[y][listPos_[b]]);
        std::swap(listPos_[a], listPos_[b]);
        if (!pools_.empty() && poolPos_[a] >= 0 && poolPos_[b] >= 0) {
            std::swap(pool(x, sex_[a])[poolPos_[a]], pool(y, sex_[b])[poolPos_[b]]);
            std::swap(poolPos_[a], poolPos_[b]);
        }
        if (journal_) journal_->emplace_back(a, b);
        ++swaps_;
    }

    // Students that the balancing may exchange: movable and in no keep-together group.
    bool free(int32_t i) const { return movable_[i] && groupOf_[i] < 0; }

    // The free student of class c of a's sex that a can exchange with, least costly; -1 when
    // there is none.
    int32_t bestPartnerIn(int32_t c, int32_t a, int32_t ignore = -1) {
        int32_t best = -1;
        double bestGain = kInf;
        for (int32_t b : classList_[c]) {
            if (sex_[b] != sex_[a] || !free(b) || b == a || !keepsApart(a, b, ignore)) continue;
            const double g = gain(a, b);
            if (g < bestGain) bestGain = g, best = b;
        }
        return best;
    }

    // Moves a (free) out of its class into any class but `avoid`, least costly; false when
    // no exchange keeps everybody's requests (`ignore` aside, who is about to leave).
    bool moveOut(int32_t a, int32_t avoid, int32_t ignore = -1) {
        int32_t best = -1;
        double bestGain = kInf;
        for (int32_t c : active_) {
            if (c == cls_[a] || c == avoid) continue;
            const int32_t b = bestPartnerIn(c, a, ignore);
            if (b < 0) continue;
            const double g = gain(a, b);
            if (g < bestGain) bestGain = g, best = b;
        }
        if (best < 0) return false;
        exchange(a, best);
        return true;
    }

    // Brings a into class c: by a direct exchange, else after moving a's partners out of c
    // (a namesake, a student to keep apart), to a third class or to the one a leaves. False
    // when neither works; the caller then undoes what was done.
    bool bringInto(int32_t a, int32_t c) {
        int32_t b = bestPartnerIn(c, a);
        if (b < 0) {
            std::vector<int32_t> blockers;
            for (int32_t p : partners_[a])
                if (cls_[p] == c) blockers.push_back(p);
            if (blockers.empty()) return false;
            for (int32_t p : blockers)
                if (!free(p) || !moveOut(p, 0, a)) return false;
            b = bestPartnerIn(c, a);
            if (b < 0) return false;
        }
        exchange(a, b);
        return true;
    }

    bool checkTime() {
        const double used =
            std::chrono::duration<double>(Clock::now() - start_).count() / request_.seconds;
        const double share = std::max(used, static_cast<double>(steps_) / budget_);
        if (progress_ && !progress_(std::min(share, 1.0))) cancelled_ = true;
        if (used >= 1.0) timeCut_ = true;
        return !stopped();
    }

    // Undoes the exchanges since `mark` in the journal.
    void rollBack(std::size_t mark) {
        auto* journal = journal_;
        journal_ = nullptr;
        while (journal->size() > mark) {
            const auto [a, b] = journal->back();
            journal->pop_back();
            exchange(a, b);
        }
        journal_ = journal;
    }

    // ---- phases -------------------------------------------------------------------------

    // Whether class c has seats of each sex for the group: members already there, free
    // students (or, before the search, anybody but pinned students) of that sex.
    bool roomFor(const Group& group, int32_t c, bool pinnedOnly) const;

    // Gathers every keep-together group (largest first) in a class, trying each class that
    // could take it, most of the group already there first, until one works. Groups left
    // over are tried again once the others stand.
    void gatherGroups() {
        std::vector<int32_t> order;
        for (std::size_t g = 0; g < groups_.size(); ++g)
            if (!groups_[g].members.empty()) order.push_back(static_cast<int32_t>(g));
        std::stable_sort(order.begin(), order.end(), [&](int32_t a, int32_t b) {
            return groups_[a].members.size() > groups_[b].members.size();
        });
        std::vector<std::pair<int32_t, int32_t>> journal;
        journal_ = &journal;
        for (int pass = 0; pass < 2 && !stopped(); ++pass)
            for (int32_t g : order) {
                if (groups_[g].gathered) continue;
                gatherOne(groups_[g]);
                if (stopped()) break;
                journal.clear();
            }
        journal_ = nullptr;
    }

    void gatherOne(Group& group) {
        std::vector<std::pair<int32_t, int32_t>> candidates;  // (-members there, class)
        for (int32_t c : active_) {
            if (group.fixed && c != group.fixed) continue;
            int32_t there = 0;
            for (int32_t m : group.members) there += cls_[m] == c;
            candidates.emplace_back(-there, c);
        }
        std::sort(candidates.begin(), candidates.end());
        for (auto [negative, c] : candidates) {
            if (!roomFor(group, c, false)) continue;
            const std::size_t mark = journal_->size();
            bool ok = true;
            for (int32_t m : group.members)
                if (ok && cls_[m] != c) ok = bringInto(m, c);
            // Partners of the members that sat in c already must leave it.
            for (int32_t m : group.members)
                for (int32_t p : partners_[m])
                    if (ok && cls_[p] == c) ok = free(p) && moveOut(p, c);
            if (ok) {
                group.target = c;
                group.gathered = true;
                for (int32_t m : group.members) movable_[m] = 0;  // the group stays there
                return;
            }
            rollBack(mark);
            if (stopped()) return;
        }
    }

    // Two students to keep apart that share a class: one of them goes to another class,
    // directly or after that class's partners of theirs have made room.
    void separatePairs() {
        std::vector<std::pair<int32_t, int32_t>> journal;
        journal_ = &journal;
        for (int pass = 0; pass < 2 && !stopped(); ++pass)
            for (auto [a, b] : pairs_) {
                if (cls_[a] != cls_[b] || !inRange(cls_[a])) continue;
                bool done = false;
                for (int32_t mover : {a, b})
                    if (!done && free(mover)) done = moveOut(mover, 0);
                for (int32_t mover : {a, b}) {
                    if (done || !free(mover)) continue;
                    for (int32_t c : active_) {
                        if (c == cls_[mover]) continue;
                        const std::size_t mark = journal.size();
                        if (bringInto(mover, c)) {
                            done = true;
                            break;
                        }
                        rollBack(mark);
                        if (stopped()) break;
                    }
                }
                journal.clear();
                if (stopped()) break;
            }
        journal_ = nullptr;
    }

    // Students of a group not in the group's class: its fixed member's, else the one that
    // holds most of it.
    int32_t groupCost(int32_t g) const {
        if (g < 0) return 0;
        const Group& group = groups_[g];
        int32_t most = 0;
        for (int32_t m : group.members) {
            const int32_t c = group.fixed ? group.fixed : cls_[m];
            int32_t there = 0;
            for (int32_t o : group.members) there += cls_[o] == c;
            most = std::max(most, there);
        }
        return static_cast<int32_t>(group.members.size()) - most;
    }

    int32_t localCost(int32_t a, int32_t b) const {
        int32_t cost = groupCost(groupOf_[a]);
        if (groupOf_[b] != groupOf_[a]) cost += groupCost(groupOf_[b]);
        for (int32_t x : {a, b})
            for (int32_t p : partners_[x]) cost += cls_[p] == cls_[x];
        return cost;
    }

    // When exchanges one at a time could not meet every request, a search over the requests
    // alone: exchanges of any two movable students of one sex (group members too), kept when
    // they meet no fewer requests, until all are met or the tries run out.
    void repair() {
        std::vector<int32_t> hot;
        auto collect = [&] {
            hot.clear();
            for (std::size_t g = 0; g < groups_.size(); ++g)
                if (groupCost(static_cast<int32_t>(g)) > 0)
                    for (int32_t m : groups_[g].members) hot.push_back(m);
            for (auto [a, b] : pairs_)
                if (cls_[a] == cls_[b] && inRange(cls_[a])) hot.push_back(a), hot.push_back(b);
        };
        collect();
        if (hot.empty()) return;
        std::vector<std::vector<int32_t>> movableBySex(sexCount_);
        for (std::size_t i = 0; i < s_.size(); ++i)
            if (movable_[i] || (groupOf_[i] >= 0 && !s_[i].pinned && inRange(cls_[i])))
                movableBySex[sex_[i]].push_back(static_cast<int32_t>(i));
        auto canMove = [&](int32_t i) { return !s_[i].pinned && inRange(cls_[i]); };
        // Now and then an exchange that breaks one request more is kept, to get out of a
        // corner; the best division seen is where the search ends.
        std::vector<std::pair<int32_t, int32_t>> sinceBest;
        journal_ = &sinceBest;
        int64_t cost = 0, bestCost = 0;
        const int64_t limit = 200000 + 50 * static_cast<int64_t>(s_.size());
        for (int64_t t = 0; t < limit && !stopped(); ++t) {
            if ((t & 255) == 0) {
                collect();
                if (hot.empty()) break;
            }
            const int32_t a = hot[random_.below(static_cast<uint32_t>(hot.size()))];
            const auto& same = movableBySex[sex_[a]];
            const int32_t b = same[random_.below(static_cast<uint32_t>(same.size()))];
            if (!canMove(a) || !canMove(b) || cls_[a] == cls_[b]) continue;
            tick();
            const int32_t before = localCost(a, b);
            exchange(a, b);
            const int32_t after = localCost(a, b);
            if (after > before + 1 || (after == before + 1 && random_.below(16) != 0)) {
                journal_ = nullptr;
                exchange(a, b);
                journal_ = &sinceBest;
                continue;
            }
            cost += after - before;
            if (cost < bestCost) {
                bestCost = cost;
                sinceBest.clear();
            }
        }
        if (cost > bestCost) rollBack(0);
        journal_ = nullptr;
        for (auto& group : groups_) {
            if (group.members.empty()) continue;
            group.gathered = groupCost(static_cast<int32_t>(&group - groups_.data())) == 0;
            group.target = group.gathered ? cls_[group.members.front()] : 0;
            for (int32_t m : group.members) movable_[m] = !group.gathered && !s_[m].pinned;
        }
    }

    std::vector<int32_t>& pool(int32_t c, int32_t sex) {
        return pools_[static_cast<std::size_t>(c) * sexCount_ + sex];
    }
    const std::vector<int32_t>& pool(int32_t c, int32_t sex) const {
        return pools_[static_cast<std::size_t>(c) * sexCount_ + sex];
    }

    void buildPools() {
        pools_.assign(static_cast<std::size_t>(n_ + 1) * sexCount_, {});
        poolPos_.assign(s_.size(), -1);
        bySex_.assign(sexCount_, {});
        for (std::size_t i = 0; i < s_.size(); ++i) {
            const auto a = static_cast<int32_t>(i);
            if (!free(a)) continue;
            auto& p = pool(cls_[a], sex_[a]);
            poolPos_[a] = static_cast<int32_t>(p.size());
            p.push_back(a);
            bySex_[sex_[a]].push_back(a);
            freeList_.push_back(a);
        }
    }

    // ---- balancing ----------------------------------------------------------------------

    Standing standing() const {
        const Extremes e = extremes();
        Standing s;
        s.widest = widest(e);
        s.deviation = tail();
        s.uneven = unevenCounts();
        return s;
    }

    int64_t unevenCounts() const {
        int64_t uneven = 0;
        for (int32_t c : active_)
            for (int32_t v = 0; v < valueTotal_; ++v) {
                const double fair = sizes_[c] * share_[v];
                uneven +=
                    count(c, v) < std::floor(fair + kEps) || count(c, v) > std::ceil(fair - kEps);
            }
        return uneven;
    }

    // Every numeric column at the step of its means, every value of a text column at the
    // floor or ceiling of its fair share in every class: nothing left to gain.
    bool atGoal() const { return widest(extremes()) <= 1 + kEps && unevenCounts() == 0; }

    // Descent, then work on the widest spread; then, while the budget lasts and the goal is
    // not reached, a few random exchanges shake the best division found and the descent runs
    // again from there, keeping what comes out better.
    void balanceColumns() {
        if (freeList_.size() < 2 || active_.size() < 2) return;
        randomDescent(std::max<int64_t>(20000, 2 * static_cast<int64_t>(freeList_.size())));
        evenTexts(std::max<int64_t>(20000, 2 * static_cast<int64_t>(freeList_.size())));
        mendCounts();
        if (!textCount_) narrowExtremes();
        descendAcrossClasses();
        if (stopped() && !spent_) return;
        Standing best = standing(), current = best;
        std::vector<int32_t> bestClasses = cls_;
        int kick = 0;
        while (!stopped() && !atGoal()) {
            ++kick;
            shake(2 + static_cast<int32_t>(kick % 7));
            randomDescent(std::max<int64_t>(4000, static_cast<int64_t>(freeList_.size()) / 2));
            evenTexts(std::max<int64_t>(4000, static_cast<int64_t>(freeList_.size()) / 2));
            mendCounts();
            narrowExtremes();
            descendAcrossClasses();
            if (cancelled_) return;
            const Standing now = standing();
            if (now.betterThan(best)) {
                best = current = now;
                bestClasses = cls_;
            } else if (now.uneven <= current.uneven && now.widest <= current.widest + kEps) {
                current = now;  // as wide as before: go on from there, along the plateau
            } else {
                restore(bestClasses);
                current = best;
            }
        }
        // A search cut short may stop in the middle of a shake.
        if (!cancelled_ && best.betterThan(standing())) restore(bestClasses);
    }

    // Random exchanges of free students of one sex that keep every request, good or not.
    void shake(int32_t count) {
        for (int32_t done = 0, tries = 0; done < count && tries < 100 * count; ++tries) {
            const int32_t a = freeList_[random_.below(static_cast<uint32_t>(freeList_.size()))];
            const auto& same = bySex_[sex_[a]];
            const int32_t b = same[random_.below(static_cast<uint32_t>(same.size()))];
            if (cls_[a] == cls_[b] || !keepsApart(a, b)) continue;
            exchange(a, b);
            ++done;
        }
    }

    // Back to an earlier division of the free students, by exchanges (the same students
    // still fill the same places, only free ones differ).
    void restore(const std::vector<int32_t>& classes) {
        for (int32_t a : freeList_) {
            while (cls_[a] != classes[a]) {
                // A free student of a's sex in the class a belongs to that belongs elsewhere.
                const auto& p = pool(classes[a], sex_[a]);
                int32_t b = -1;
                for (int32_t o : p)
                    if (classes[o] != cls_[o] && classes[o] == cls_[a]) {
                        b = o;
                        break;
                    }
                if (b < 0)
                    for (int32_t o : p)
                        if (classes[o] != cls_[o]) {
                            b = o;
                            break;
                        }
                exchange(a, b);
            }
        }
    }

    // Text values that a class holds more of than its fair share, exchanged for a student of
    // the same sex from a class that holds fewer, when that helps overall: random pairs
    // rarely meet these once the values are nearly even.
    void evenTexts(int64_t patience) {
        if (textCount_ == 0) return;
        int64_t idle = 0;
        for (int64_t tries = 0; idle < patience && !stopped(); ++tries, ++idle) {
            const int32_t a = freeList_[random_.below(static_cast<uint32_t>(freeList_.size()))];
            const int32_t t = static_cast<int32_t>(tries % textCount_);
            const int32_t v = category(a, t), x = cls_[a];
            if (count(x, v) - sizes_[x] * share_[v] < 0.5) continue;  // not too many here
            const auto& same = bySex_[sex_[a]];
            const int32_t b = same[random_.below(static_cast<uint32_t>(same.size()))];
            const int32_t y = cls_[b];
            if (y == x || category(b, t) == v || count(y, v) - sizes_[y] * share_[v] > -0.5)
                continue;
            if (gain(a, b) < -1e-9 && keepsApart(a, b)) {
                exchange(a, b);
                idle = 0;
            }
        }
    }

    // Every count of a text value outside its floor or ceiling in a class, mended by moving
    // one student of that value from a class with too many (or enough to spare) to one with
    // too few (or room for one more), exchanged for a student of the same sex there, where
    // that brings fewer counts outside their bounds: random pairs rarely find these once the
    // values are nearly even. Rounds until a round mends nothing.
    void mendCounts() {
        if (textCount_ == 0) return;
        for (bool mended = true; mended && !stopped();) {
            mended = false;
            for (int32_t c : active_)
                for (int32_t v = 0; v < valueTotal_ && !stopped(); ++v) {
                    const int32_t n = count(c, v);
                    if (outside(c, v, n) == 0) continue;
                    const bool surplus = outside(c, v, n - 1) < outside(c, v, n);
                    // Classes to trade with, from a random one on, so no class is always
                    // first; of the first few that can, the exchange that moves the means
                    // least.
                    const auto start = random_.below(static_cast<uint32_t>(active_.size()));
                    Candidate best;
                    std::size_t seen = 0;
                    for (std::size_t j = 0; j < active_.size() && seen < kMendTries && !stopped();
                         ++j) {
                        const int32_t o = active_[(start + j) % active_.size()];
                        if (o == c) continue;
                        const int32_t on = count(o, v);
                        // The other class takes one (or gives one) without leaving its bounds.
                        if (surplus ? outside(o, v, on + 1) > outside(o, v, on)
                                    : outside(o, v, on - 1) > outside(o, v, on))
                            continue;
                        if (surplus ? moveValue(c, o, v, best) : moveValue(o, c, v, best)) ++seen;
                    }
                    if (best.a >= 0) {
                        exchange(best.a, best.b);
                        mended = true;
                    }
                }
        }
    }

    // The exchange of a student of value v in class x for one of y of the same sex and
    // another value that brings most counts back within bounds, the means least disturbed.
    struct Candidate {
        int32_t a = -1, b = -1, bounds = 0;
        double gain = kInf;
    };
    // Whether such an exchange exists; the best so far in `best`.
    bool moveValue(int32_t x, int32_t y, int32_t v, Candidate& best) {
        const int32_t t = valueColumn_[v];
        bool found = false;
        for (int32_t a : classList_[x]) {
            if (!free(a) || category(a, t) != v) continue;
            for (int32_t b : pool(y, sex_[a])) {
                if (category(b, t) == v) continue;
                tick();
                const int32_t d = boundsChange(a, b);
                if (d >= 0 || d > best.bounds) continue;
                const double g = numericGain(a, b);
                if ((d < best.bounds || g < best.gain) && keepsApart(a, b)) {
                    best = {a, b, d, g};
                    found = true;
                }
            }
        }
        return found;
    }

    // Random exchanges of two free students of the same sex, kept when they bring the class
    // figures closer to the overall ones, until `patience` tries in a row bring nothing.
    void randomDescent(int64_t patience) {
        int64_t idle = 0;
        for (int64_t tries = 0; idle < patience; ++tries, ++idle) {
            if (stopped()) return;
            const int32_t a = freeList_[random_.below(static_cast<uint32_t>(freeList_.size()))];
            const auto& same = bySex_[sex_[a]];
            const int32_t b = same[random_.below(static_cast<uint32_t>(same.size()))];
            if (cls_[a] == cls_[b]) continue;
            const bool better = textCount_ == 0 ? gain(a, b) < -1e-9 : textFirst(a, b);
            if (better && keepsApart(a, b)) {
                exchange(a, b);
                idle = 0;
            }
        }
    }

    // With text columns: an exchange that brings counts within their bounds, or keeps them
    // so and brings the means closer. Weighing the counts' squared deviations instead keeps
    // the descent busy with fractions of students long after every count is within bounds.
    bool textFirst(int32_t a, int32_t b) {
        tick();
        const int32_t bounds = boundsChange(a, b);
        return bounds < 0 || (bounds == 0 && numericGain(a, b) < -1e-9);
    }

    static double widest(const Extremes& e) {
        double w = 0;
        for (double s : e.spread) w = std::max(w, s);
        return w;
    }

    Extremes extremes() const {
        Extremes e;
        e.top.resize(numericCount_);
        e.bottom.resize(numericCount_);
        e.spread.assign(numericCount_, 0);
        for (int32_t k = 0; k < numericCount_; ++k) {
            e.top[k].fill({-kInf, 0});
            e.bottom[k].fill({kInf, 0});
            for (int32_t c : active_) {
                const double m = sum(c, k) / sizes_[c];
                auto& t = e.top[k];
                if (m > t[2].mean) {
                    t[2] = {m, c};
                    for (int j = 2; j > 0 && t[j].mean > t[j - 1].mean; --j)
                        std::swap(t[j], t[j - 1]);
                }
                auto& b = e.bottom[k];
                if (m < b[2].mean) {
                    b[2] = {m, c};
                    for (int j = 2; j > 0 && b[j].mean < b[j - 1].mean; --j)
                        std::swap(b[j], b[j - 1]);
                }
            }
            e.spread[k] =
                active_.size() < 2 ? 0 : (e.top[k][0].mean - e.bottom[k][0].mean) * scale_[k];
        }
        return e;
    }

    // The best exchange between classes x and y that narrows the widest spread, or that keeps
    // it and brings the figures closer overall; false when there is none. The highest and
    // lowest means of the other classes are found once for all pairs of x and y.
    bool improveBetween(const Extremes& e, double widest, int ks, int32_t x, int32_t y) {
        const int32_t K = numericCount_;
        otherHi_.assign(K, -kInf);
        otherLo_.assign(K, kInf);
        for (int32_t k = 0; k < K; ++k) {
            for (const auto& t : e.top[k])
                if (t.cls != x && t.cls != y) {
                    otherHi_[k] = t.mean;
                    break;
                }
            for (const auto& t : e.bottom[k])
                if (t.cls != x && t.cls != y) {
                    otherLo_[k] = t.mean;
                    break;
                }
        }
        const double nx = sizes_[x], ny = sizes_[y];
        int32_t bestA = -1, bestB = -1;
        double bestWidest = widest, bestGain = 0;
        for (int32_t sex = 0; sex < sexCount_; ++sex) {
            // y's students by their value of column ks, the widest one: for each a only
            // those whose difference keeps both classes' means of ks within the spread
            // allowed are weighed.
            auto& sorted = sortedPool_;
            sorted.clear();
            for (int32_t b : pool(y, sex)) sorted.emplace_back(value(b, ks), b);
            std::sort(sorted.begin(), sorted.end());
            for (int32_t a : pool(x, sex)) {
                tick();
                const double* va = &values_[static_cast<std::size_t>(a) * K];
                // Both new means of ks within [top - W, bottom + W] of the other classes.
                const double room = (bestWidest + kEps) / scale_[ks];
                const double low = otherHi_[ks] - room, high = otherLo_[ks] + room;
                const double dLow = std::max(low * nx - sum(x, ks), sum(y, ks) - high * ny);
                const double dHigh = std::min(high * nx - sum(x, ks), sum(y, ks) - low * ny);
                if (dLow > dHigh + 1e-9) continue;
                const auto first = std::lower_bound(
                    sorted.begin(), sorted.end(),
                    std::pair(va[ks] + dLow - 1e-9, std::numeric_limits<int32_t>::min()));
                for (auto it = first; it != sorted.end() && it->first <= va[ks] + dHigh + 1e-9;
                     ++it) {
                    const int32_t b = it->second;
                    tick();
                    const double* vb = &values_[static_cast<std::size_t>(b) * K];
                    double w = 0;
                    for (int32_t k = 0; k < K && w <= bestWidest + kEps; ++k) {
                        const double d = vb[k] - va[k];
                        const double mx = (sum(x, k) + d) / nx, my = (sum(y, k) - d) / ny;
                        const double hi = std::max(std::max(mx, my), otherHi_[k]);
                        const double lo = std::min(std::min(mx, my), otherLo_[k]);
                        w = std::max(w, (hi - lo) * scale_[k]);
                    }
                    if (w > bestWidest + kEps) continue;
                    if (textCount_ && boundsChange(a, b) > 0) continue;  // text values stay even
                    const double g = tailGain(a, b);
                    // Below the rounding of the sums, a gain is none: two classes that only
                    // trade places in the ranking would otherwise trade back and forth.
                    const bool better = w < bestWidest - kEps || g < bestGain - 1e-6;
                    if (better && keepsApart(a, b))
                        bestA = a, bestB = b, bestWidest = std::min(w, bestWidest), bestGain = g;
                }
            }
        }
        if (bestA < 0 || stopped()) return false;
        exchange(bestA, bestB);
        return true;
    }

    // Works on the widest spread directly: exchanges between the classes with the highest
    // and the lowest mean of that column, else between one of them and any other class.
    void narrowExtremes() {
        if (numericCount_ == 0) return;
        while (!stopped()) {
            const Extremes e = extremes();
            const int ks = static_cast<int>(std::max_element(e.spread.begin(), e.spread.end()) -
                                            e.spread.begin());
            const double widest = e.spread[ks];
            if (widest <= 1 + kEps) return;
            const int32_t hi = e.top[ks][0].cls, lo = e.bottom[ks][0].cls;
            if (improveBetween(e, widest, ks, hi, lo)) continue;
            // The classes nearest the other end first: there the exchanges that help are.
            std::vector<std::pair<double, int32_t>> order;
            for (int32_t c : active_)
                if (c != hi && c != lo) order.emplace_back(sum(c, ks) / sizes_[c], c);
            std::sort(order.begin(), order.end());
            bool improved = false;
            for (std::size_t j = 0; j < order.size() && !improved; ++j)
                improved = improveBetween(e, widest, ks, hi, order[j].second) ||
                           improveBetween(e, widest, ks, lo, order[order.size() - 1 - j].second);
            if (!improved) return;
        }
    }

    // ---- exchanges weighed against every class ---------------------------------------------

    // Whether a class mean of some numeric column lies outside the two steps around the
    // overall mean that every class can reach (the goal: all of them within those two).
    bool offBand(int32_t c) const {
        for (int32_t k = 0; k < numericCount_; ++k) {
            const double e = (sum(c, k) / sizes_[c] - target_[k]) * scale_[k];
            if (e < -band_[k] - kEps || e > 1 - band_[k] + kEps) return true;
        }
        return false;
    }

    std::vector<std::pair<double, int32_t>>& sortedPool(int32_t c, int32_t sex) {
        return sortedPools_[static_cast<std::size_t>(c) * sexCount_ + sex];
    }

    // The free students of every class and sex by their value of the key column.
    void sortPools() {
        kindLists_.resize(static_cast<std::size_t>(n_ + 1));
        kindValues_.resize(static_cast<std::size_t>(n_ + 1));
        kindStale_.assign(static_cast<std::size_t>(n_ + 1), 1);
        changed_.assign(static_cast<std::size_t>(n_ + 1), 0);
        scanned_.assign(static_cast<std::size_t>(n_ + 1), -1);
        version_ = 0;
        sortedPools_.assign(pools_.size(), {});
        for (int32_t c : active_)
            for (int32_t sex = 0; sex < sexCount_; ++sex) {
                auto& list = sortedPool(c, sex);
                for (int32_t b : pool(c, sex)) list.emplace_back(value(b, keyColumn_), b);
                std::sort(list.begin(), list.end());
            }
    }

    // Keeps the sorted lists in step with an exchange: a left class x for y, b the other way.
    void resort(int32_t a, int32_t b, int32_t x, int32_t y) {
        auto move = [&](int32_t student, int32_t from, int32_t to) {
            auto& out = sortedPool(from, sex_[student]);
            const std::pair entry(value(student, keyColumn_), student);
            out.erase(std::lower_bound(out.begin(), out.end(), entry));
            auto& in = sortedPool(to, sex_[student]);
            in.insert(std::lower_bound(in.begin(), in.end(), entry), entry);
        };
        move(a, x, y);
        move(b, y, x);
    }

    // The exchange between class x and any other class that brings the class means of all
    // numeric columns at once closest to the overall ones (the sum of squared deviations in
    // steps), keeping every text count within its bounds and every request; made, when it
    // gains. Random pairs rarely find these once the means are near: the student to swap in
    // must differ from the one swapped out by nearly the right amount in every column at
    // once. With classes of equal size the least squares are exactly the goal, every mean
    // within one step of the others.
    //
    // How much an exchange with class y can gain is bounded by the classes' deviations alone,
    // so the classes are weighed from the most promising on and the rest skipped once none
    // can beat the best found; within a class, only students whose value of the key column
    // lies in the stretch that can still beat it are weighed.
    bool improveClass(int32_t x, bool sideways = false) {
        const int32_t K = numericCount_;
        const double nx = sizes_[x];
        deviationX_.resize(K);
        for (int32_t k = 0; k < K; ++k) deviationX_[k] = (sum(x, k) / nx - target_[k]) * scale_[k];
        partnerOrder_.clear();
        for (int32_t y : active_) {
            if (y == x) continue;
            const double ny = sizes_[y];
            double bound = 0;
            for (int32_t k = 0; k < K; ++k) {
                const double ax = scale_[k] / nx, ay = scale_[k] / ny;
                const double ey = (sum(y, k) / ny - target_[k]) * scale_[k];
                const double m = ax * deviationX_[k] - ay * ey;
                bound += m * m / (ax * ax + ay * ay);
            }
            partnerOrder_.emplace_back(-bound, y);
        }
        std::sort(partnerOrder_.begin(), partnerOrder_.end());
        const int32_t ks = keyColumn_;
        int32_t bestA = -1, bestB = -1;
        // Below the rounding of the sums (or the least gain there can be), a gain is none;
        // sideways, a small loss is allowed.
        double bestGain = sideways ? kSidewaysLoss : -std::max(1e-6, leastGain_ - 0.5);
        std::array<int32_t, 4> paired{-1, -1, -1, -1};
        int32_t tried = 0;
        // A class that found nothing last time and has not changed since need only be
        // weighed against the classes that have.
        const bool fresh = sideways || changed_[x] > scanned_[x];
        for (auto [negative, y] : partnerOrder_) {
            const double bound = -negative;
            if (bound + bestGain <= 0 || stopped()) break;
            if (!fresh && changed_[y] <= scanned_[x]) continue;
            if (sideways && tabu_[y] > sidewaysDone_) continue;
            const bool singles = !textCount_ || tried++ < kSinglePartners;
            const double ny = sizes_[y];
            const double ax = scale_[ks] / nx, ay = scale_[ks] / ny, w = ax * ax + ay * ay;
            const double ey = (sum(y, ks) / ny - target_[ks]) * scale_[ks];
            // The key column alone gains most at this difference of values.
            const double centre = -(ax * deviationX_[ks] - ay * ey) / w;
            for (int32_t sex = 0; sex < sexCount_ && singles; ++sex) {
                const auto& there = sortedPool(y, sex);
                if (there.empty()) continue;
                for (int32_t a : pool(x, sex)) {
                    tick();
                    const double room = bound + bestGain;
                    if (room <= 0) break;
                    const double reach = std::sqrt(room / w), va = value(a, ks);
                    auto it = std::lower_bound(
                        there.begin(), there.end(),
                        std::pair(va + centre - reach, std::numeric_limits<int32_t>::min()));
                    for (; it != there.end() && it->first < va + centre + reach; ++it) {
                        const int32_t b = it->second;
                        tick();
                        const double g = numericGain(a, b);
                        if (g >= bestGain) continue;
                        if (textCount_ && boundsChange(a, b) > 0) continue;
                        if (!keepsApart(a, b)) continue;
                        if (sideways && !landsInBand(x, {a, b, -1, -1})) continue;
                        bestGain = g, bestA = a, bestB = b;
                        paired[0] = -1;
                    }
                }
            }
            if (textCount_ && pairedBetween(x, y, bound, bestGain, paired, sideways))
                bestA = -1, bestB = -1;
            if (bestA >= 0 || paired[0] >= 0) break;
        }
        if (stopped()) return false;
        if (paired[0] < 0 && bestA < 0 && !sideways) scanned_[x] = version_;
        if (sideways && (paired[0] >= 0 || bestA >= 0)) tabu_[x] = ++sidewaysDone_ + kTabu;
        if (paired[0] >= 0) {
            exchange(paired[0], paired[1]);
            if (paired[2] >= 0) exchange(paired[2], paired[3]);
            return true;
        }
        if (bestA < 0) return false;
        exchange(bestA, bestB);
        return true;
    }

    // Whether the students m[j], each moved to class to[j] at once, keep away from their
    // partners.
    bool keepsApartAll(const std::array<int32_t, 4>& m, const std::array<int32_t, 4>& to) const {
        auto finalClass = [&](int32_t p) {
            for (std::size_t j = 0; j < m.size(); ++j)
                if (m[j] == p) return to[j];
            return cls_[p];
        };
        for (std::size_t j = 0; j < m.size(); ++j)
            for (int32_t p : partners_[m[j]])
                if (finalClass(p) == to[j]) return false;
        return true;
    }

    // The free students of class c by kind (their values of all text columns at once), with
    // a copy of their values beside them (read many times over while c is weighed), made
    // again only after an exchange has changed the class.
    struct KindEntry {
        int32_t kind, student, sex;
        bool operator<(const KindEntry& o) const {
            return kind != o.kind ? kind < o.kind : student < o.student;
        }
    };
    const std::vector<KindEntry>& byKind(int32_t c) {
        auto& list = kindLists_[c];
        if (kindStale_[c]) {
            list.clear();
            for (int32_t sex = 0; sex < sexCount_; ++sex)
                for (int32_t s : pool(c, sex)) list.push_back({kind_[s], s, sex});
            std::sort(list.begin(), list.end());
            auto& values = kindValues_[c];
            values.clear();
            for (const KindEntry& e : list)
                for (int32_t k = 0; k < numericCount_; ++k) values.push_back(value(e.student, k));
            kindStale_[c] = 0;
        }
        return list;
    }

    // Two exchanges between classes x and y made together, so that both classes keep the
    // same number of each kind of student (of each value of every text column at once) and of
    // each sex: b of y comes for c of x of b's kind, d of y for a of x of d's kind, a and b of
    // one sex, c and d of one sex. Single exchanges that keep the text counts within their
    // bounds are few once the counts are even; these leave the counts as they are, however
    // tight the bounds, and leave the means far more moves to choose from.
    //
    // Built from the pairs of one kind, one of y and one of x (which alone, of one sex, are a
    // single exchange): two of them with opposite sexes make a paired one, and the change of
    // the key column's sum is the sum of theirs, so each pair is matched only with the pairs
    // in the stretch that can still beat the best found. The best exchange that beats
    // `bestGain` goes to `best` (c and d -1 for a single one); false when none does.
    bool pairedBetween(int32_t x, int32_t y, double bound, double& bestGain,
                       std::array<int32_t, 4>& best, bool sideways) {
        const int32_t K = numericCount_, ks = keyColumn_;
        const double nx = sizes_[x], ny = sizes_[y];
        coefficients_.resize(4 * static_cast<std::size_t>(K));
        for (int32_t k = 0; k < K; ++k) {
            coefficients_[4 * k] = scale_[k] / nx;
            coefficients_[4 * k + 1] = scale_[k] / ny;
            coefficients_[4 * k + 2] = (sum(x, k) / nx - target_[k]) * scale_[k];
            coefficients_[4 * k + 3] = (sum(y, k) / ny - target_[k]) * scale_[k];
        }
        const auto& kindsX = byKind(x);
        const auto& kindsY = byKind(y);
        const auto groups = static_cast<std::size_t>(sexCount_) * sexCount_;
        links_.resize(groups);
        for (auto& g : links_) g.clear();
        const double* valuesX = kindValues_[x].data();
        const double* valuesY = kindValues_[y].data();
        const std::size_t ny0 = kindsY.size(), nx0 = kindsX.size();
        for (std::size_t i = 0, j = 0; i < ny0;) {
            const int32_t kind = kindsY[i].kind;
            while (j < nx0 && kindsX[j].kind < kind) ++j;
            std::size_t iEnd = i, jEnd = j;
            while (iEnd < ny0 && kindsY[iEnd].kind == kind) ++iEnd;
            while (jEnd < nx0 && kindsX[jEnd].kind == kind) ++jEnd;
            for (std::size_t in = i; in < iEnd; ++in)
                for (std::size_t out = j; out < jEnd; ++out)
                    links_[static_cast<std::size_t>(kindsY[in].sex) * sexCount_ + kindsX[out].sex]
                        .push_back({valuesY[in * K + ks] - valuesX[out * K + ks],
                                    static_cast<int32_t>(in), static_cast<int32_t>(out)});
            i = iEnd, j = jEnd;
        }
        for (auto& g : links_) std::sort(g.begin(), g.end());
        const double* qs = &coefficients_[4 * ks];
        const double w = qs[0] * qs[0] + qs[1] * qs[1];
        // The key column alone gains most at this change of its sum.
        const double centre = -(qs[0] * qs[2] - qs[1] * qs[3]) / w;
        auto gainOf = [&](const Link& first, const Link* second) {
            double g = 0;
            const double* in1 = valuesY + static_cast<std::size_t>(first.in) * K;
            const double* out1 = valuesX + static_cast<std::size_t>(first.out) * K;
            for (int32_t k = 0; k < K; ++k) {
                double delta = in1[k] - out1[k];
                if (second)
                    delta += valuesY[static_cast<std::size_t>(second->in) * K + k] -
                             valuesX[static_cast<std::size_t>(second->out) * K + k];
                const double* q = &coefficients_[4 * k];
                g += q[0] * delta * (2 * q[2] + q[0] * delta) +
                     q[1] * delta * (q[1] * delta - 2 * q[3]);
            }
            return g;
        };
        bool found = false;
        for (int32_t s = 0; s < sexCount_; ++s)
            for (int32_t t = s; t < sexCount_; ++t) {
                const auto& firsts = links_[static_cast<std::size_t>(s) * sexCount_ + t];
                const auto& seconds = links_[static_cast<std::size_t>(t) * sexCount_ + s];
                for (const Link& e : firsts) {
                    tick();
                    const int32_t b = kindsY[e.in].student, c = kindsX[e.out].student;
                    if (s == t) {  // alone, a single exchange of one kind
                        const double g = gainOf(e, nullptr);
                        if (g < bestGain && keepsApart(c, b) &&
                            (!sideways || landsInBand(x, {c, b, -1, -1}))) {
                            best = {c, b, -1, -1};
                            bestGain = g;
                            found = true;
                        }
                    }
                    const double room = bound + bestGain;
                    if (room <= 0) return found;
                    const double reach = std::sqrt(room / w), want = centre - e.key;
                    auto f = std::lower_bound(
                        seconds.begin(), seconds.end(),
                        Link{want - reach, std::numeric_limits<int32_t>::min(), 0});
                    for (; f != seconds.end() && f->key < want + reach; ++f) {
                        if (f->in == e.in || f->out == e.out) continue;
                        tick();
                        const double g = gainOf(e, &*f);
                        if (g >= bestGain) continue;
                        // a of x for b of y, c of x for d of y.
                        const std::array<int32_t, 4> movers{kindsX[f->out].student, b, c,
                                                            kindsY[f->in].student};
                        if (!keepsApartAll(movers, {y, x, y, x})) continue;
                        if (sideways && !landsInBand(x, movers)) continue;
                        best = movers;
                        bestGain = g;
                        found = true;
                    }
                }
            }
        return found;
    }

    // Whether class x would have every mean within the goal's two steps after the movers
    // (a of x for b, c of x for d; c and d -1 when there are none) change places.
    bool landsInBand(int32_t x, const std::array<int32_t, 4>& m) const {
        for (int32_t k = 0; k < numericCount_; ++k) {
            double total = sum(x, k) - value(m[0], k) + value(m[1], k);
            if (m[2] >= 0) total += value(m[3], k) - value(m[2], k);
            const double e = (total / sizes_[x] - target_[k]) * scale_[k];
            if (e < -band_[k] - kEps || e > 1 - band_[k] + kEps) return false;
        }
        return true;
    }

    // Every class with a mean outside the goal's two steps, in turn, improved by the best
    // exchange with any class until none gains. Then each such class hands what it is off
    // by to another class, at little or no loss (to a class that has not handed one on
    // lately): there it meets other partners, one of which may take it up. Rounds of both
    // until no class is off or nothing more can be handed on.
    void descendAcrossClasses() {
        if (numericCount_ == 0) return;
        sortPools();
        tabu_.assign(static_cast<std::size_t>(n_ + 1), 0);
        // Handing on may lose a little: the best division after a descent is where this ends.
        Standing kept = standing();
        std::vector<int32_t> keptClasses = cls_;
        for (int32_t round = 0; !stopped(); ++round) {
            for (bool improved = true; improved && !stopped();) {
                improved = false;
                for (int32_t x : active_) {
                    while (!stopped() && offBand(x) && improveClass(x)) improved = true;
                    if (stopped()) break;
                }
            }
            if (const Standing now = standing(); now.betterThan(kept)) {
                kept = now;
                keptClasses = cls_;
            }
            if (round == kSidewaysRounds) break;
            bool moved = false;
            for (int32_t x : active_)
                if (!stopped() && offBand(x) && improveClass(x, true)) moved = true;
            if (!moved) break;
        }
        if (!cancelled_ && kept.betterThan(standing())) restore(keptClasses);
        sortedPools_.clear();
    }

    void listUnmet(Outcome& out) const {
        for (const auto& group : groups_) {
            if (group.members.empty()) continue;
            const int32_t c = cls_[group.members.front()];
            const bool together = std::all_of(group.members.begin(), group.members.end(),
                                              [&](int32_t m) { return cls_[m] == c; });
            if (!together)
                out.unmet.push_back({ProblemKind::GroupCannotGather, idsOf(group.members)});
        }
        // Namesakes left together are named as their whole group, once.
        std::vector<uint8_t> nameGroupUnmet(nameGroups_.size(), 0);
        for (auto [a, b] : pairs_) {
            if (cls_[a] != cls_[b] || !inRange(cls_[a])) continue;
            if (!nameGroupOf_.empty() && nameGroupOf_[a] >= 0 &&
                nameGroupOf_[a] == nameGroupOf_[b]) {
                nameGroupUnmet[nameGroupOf_[a]] = 1;
                continue;
            }
            const bool stuck = !movable_[a] && !movable_[b] && groupOf_[a] < 0 && groupOf_[b] < 0;
            out.unmet.push_back(
                {stuck ? ProblemKind::ApartCannotMove : ProblemKind::ApartNotSeparated,
                 {s_[a].id, s_[b].id}});
        }
        for (std::size_t g = 0; g < nameGroups_.size(); ++g) {
            if (!nameGroupUnmet[g]) continue;
            std::vector<std::string> ids = idsOf(nameGroups_[g]);
            std::sort(ids.begin(), ids.end());  // as a reader looks them up
            out.unmet.push_back({request_.sameSoundApart ? ProblemKind::SameSoundNotSeparated
                                                         : ProblemKind::SameNameNotSeparated,
                                 std::move(ids)});
        }
    }

    std::span<const Student> s_;
    int32_t n_;
    const Request& request_;
    const Progress& progress_;
    Clock::time_point start_;
    bool cancelled_ = false, timeCut_ = false, spent_ = false;
    int64_t steps_ = 0, budget_ = 0;

    std::vector<int32_t> cls_;
    std::vector<uint8_t> movable_;
    std::vector<int32_t> sex_;
    int32_t sexCount_ = 0;
    std::vector<std::vector<int32_t>> partners_;
    std::vector<std::pair<int32_t, int32_t>> pairs_;
    std::vector<uint8_t> crowded_;
    std::vector<int32_t> groupOf_;
    std::vector<std::vector<int32_t>> nameGroups_;  // students of one name (or sound), 2 or more
    std::vector<int32_t> nameGroupOf_;              // index into nameGroups_, -1 for none
    std::vector<Group> groups_;

    // Columns: numeric values (student-major), text values as numbers across all columns.
    int32_t numericCount_ = 0, textCount_ = 0, valueTotal_ = 0;
    std::vector<double> values_, scale_, steps_of_, target_, share_;
    std::vector<int32_t> categories_, valueOffset_, valueColumn_;

    std::vector<double> otherHi_, otherLo_;
    std::vector<std::pair<double, int32_t>> sortedPool_;
    // The exchanges weighed against every class: the free students of each class and sex by
    // the key column (kept only while they are used), the column, and scratch space.
    std::vector<std::vector<std::pair<double, int32_t>>> sortedPools_;
    int32_t keyColumn_ = 0;
    std::vector<double> band_, deviationX_;
    std::vector<std::pair<double, int32_t>> partnerOrder_;
    std::vector<int32_t> kind_;  // every student's values of all text columns, numbered
    std::vector<std::vector<KindEntry>> kindLists_;
    std::vector<std::vector<double>> kindValues_;
    std::vector<uint8_t> kindStale_;
    // Exchanges counted while the sorted lists are kept: when each class last changed, and
    // when each class was last weighed against all others without finding a gain.
    int64_t version_ = 0;
    std::vector<int64_t> changed_, scanned_;
    // Moves that only hand a class's deviation on: how many, and until when a class that
    // handed one on may not be handed one.
    int64_t sidewaysDone_ = 0;
    double leastGain_ = 0;  // the least gain an exchange can make, when known
    std::vector<int64_t> tabu_;
    std::vector<double> coefficients_;
    // A student of y and one of x of the same kind, by the difference of their key values
    // (in and out: where they stand in their classes' lists by kind).
    struct Link {
        double key;
        int32_t in, out;
        bool operator<(const Link& o) const {
            return key != o.key ? key < o.key : in != o.in ? in < o.in : out < o.out;
        }
    };
    std::vector<std::vector<Link>> links_;
    std::vector<double> sums_;     // class-major, numericCount_ a class
    std::vector<int32_t> counts_;  // class-major, valueTotal_ a class
    std::vector<int32_t> sizes_;
    std::vector<int32_t> active_;
    std::vector<std::vector<int32_t>> classList_;
    std::vector<int32_t> listPos_;

    std::vector<std::vector<int32_t>> pools_;
    std::vector<int32_t> poolPos_;
    std::vector<std::vector<int32_t>> bySex_;
    std::vector<int32_t> freeList_;
    std::vector<std::pair<int32_t, int32_t>>* journal_ = nullptr;
    Random random_;
    int64_t swaps_ = 0;
};

bool Search::roomFor(const Group& group, int32_t c, bool pinnedOnly) const {
    std::vector<int32_t> need(sexCount_, 0), seats(sexCount_, 0);
    for (int32_t m : group.members) ++need[sex_[m]];
    for (int32_t o : classList_[c]) {
        const bool member =
            std::find(group.members.begin(), group.members.end(), o) != group.members.end();
        const bool open = pinnedOnly ? movable_[o] != 0 : free(o);
        if (member || open) ++seats[sex_[o]];
    }
    for (int32_t x = 0; x < sexCount_; ++x)
        if (need[x] > seats[x]) return false;
    return true;
}

}  // namespace

Scores meanSpreads(std::span<const Student> students, std::span<const int32_t> classes,
                   int32_t classCount) {
    std::vector<Scores> sums(static_cast<std::size_t>(std::max(classCount, 0)) + 1, Scores{});
    std::vector<int64_t> sizes(sums.size(), 0);
    for (std::size_t i = 0; i < students.size(); ++i) {
        const int32_t c = classes[i];
        if (c < 1 || c > classCount) continue;
        ++sizes[c];
        for (int k = 0; k < kScoreCount; ++k) sums[c][k] += students[i].scores[k];
    }
    Scores spread{};
    for (int k = 0; k < kScoreCount; ++k) {
        double hi = -kInf, lo = kInf;
        int used = 0;
        for (std::size_t c = 1; c < sums.size(); ++c) {
            if (sizes[c] == 0) continue;
            const double m = sums[c][k] / static_cast<double>(sizes[c]);
            hi = std::max(hi, m), lo = std::min(lo, m), ++used;
        }
        spread[k] = used < 2 ? 0 : hi - lo;
    }
    return spread;
}

double columnSpread(const Column& column, std::span<const int32_t> classes, int32_t classCount) {
    const auto slots = static_cast<std::size_t>(std::max(classCount, 0)) + 1;
    std::vector<int64_t> sizes(slots, 0);
    for (int32_t c : classes)
        if (c >= 1 && c <= classCount) ++sizes[c];
    if (column.numeric) {
        std::vector<double> sums(slots, 0);
        for (std::size_t i = 0; i < classes.size() && i < column.numbers.size(); ++i)
            if (classes[i] >= 1 && classes[i] <= classCount) sums[classes[i]] += column.numbers[i];
        double hi = -kInf, lo = kInf;
        int used = 0;
        for (std::size_t c = 1; c < slots; ++c) {
            if (sizes[c] == 0) continue;
            const double m = sums[c] / static_cast<double>(sizes[c]);
            hi = std::max(hi, m), lo = std::min(lo, m), ++used;
        }
        return used < 2 ? 0 : hi - lo;
    }
    std::map<std::string_view, std::vector<int64_t>> counts;
    for (std::size_t i = 0; i < classes.size() && i < column.texts.size(); ++i)
        if (classes[i] >= 1 && classes[i] <= classCount) {
            auto& v = counts[column.texts[i]];
            if (v.empty()) v.assign(slots, 0);
            ++v[classes[i]];
        }
    int64_t widest = 0;
    for (const auto& [value, perClass] : counts) {
        int64_t hi = 0, lo = std::numeric_limits<int64_t>::max();
        for (std::size_t c = 1; c < slots; ++c) {
            hi = std::max(hi, perClass[c]);
            lo = std::min(lo, perClass[c]);
        }
        if (slots > 2) widest = std::max(widest, hi - lo);
    }
    return static_cast<double>(widest);
}

Column bandColumn(const Column& scores, int32_t bands) {
    Column banded;
    banded.title = scores.title + std::string(texts::balance::bandSuffix);
    banded.numeric = false;
    const std::size_t n = scores.numbers.size();
    bands = std::max<int32_t>(1, bands);
    std::vector<std::size_t> order(n);
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return scores.numbers[a] > scores.numbers[b];
    });
    banded.texts.assign(n, {});
    for (std::size_t rank = 0; rank < n; ++rank) {
        const auto band = static_cast<int64_t>(rank) * bands / static_cast<int64_t>(n);
        char label[24];  // room for any 64-bit number
        std::snprintf(label, sizeof label, "%03lld", static_cast<long long>(band + 1));
        banded.texts[order[rank]] = label;
    }
    return banded;
}

std::vector<Column> scoreColumns(std::span<const Student> students) {
    static constexpr std::string_view kTitles[] = {texts::fields::score1, texts::fields::score2,
                                                   texts::fields::score3, texts::fields::total};
    std::vector<Column> columns(kScoreCount);
    for (int k = 0; k < kScoreCount; ++k) {
        columns[k].title = kTitles[k];
        columns[k].numbers.reserve(students.size());
        for (const Student& s : students) columns[k].numbers.push_back(s.scores[k]);
    }
    return columns;
}

std::string fingerprint(std::span<const Student> students, int32_t classCount,
                        std::span<const Column> columns) {
    // FNV-1a over every byte that the search reads, fields separated so that moving a byte
    // from one field to the next changes the result.
    uint64_t h = 0xcbf29ce484222325ull;
    auto add = [&](std::string_view bytes) {
        for (unsigned char c : bytes) h = (h ^ c) * 0x100000001b3ull;
        h = (h ^ 0x1F) * 0x100000001b3ull;
    };
    auto number = [&](double v) {
        char buffer[40];
        std::snprintf(buffer, sizeof buffer, "%.17g", v);
        add(buffer);
    };
    number(classCount);
    for (const Student& s : students) {
        add(s.id), add(s.name), add(s.sex);
        number(s.classNumber);
        add(s.pinned ? "P" : "-");
    }
    for (const Column& c : columns) {
        add(c.title);
        add(c.numeric ? "N" : "T");
        if (c.numeric)
            for (double v : c.numbers) number(v);
        else
            for (const auto& t : c.texts) add(t);
    }
    char out[9];
    std::snprintf(out, sizeof out, "%08X", static_cast<uint32_t>(h ^ (h >> 32)));
    return out;
}

Outcome optimize(std::span<const Student> students, int32_t classCount, const Request& request,
                 const Progress& progress) {
    const std::vector<Column> columns =
        request.columns.empty() ? scoreColumns(students) : request.columns;
    Outcome out = Search(students, classCount, request, columns, progress).run();
    out.fingerprint = fingerprint(students, classCount, columns);
    std::vector<int32_t> dealt;
    for (const Student& s : students) dealt.push_back(s.classNumber);
    out.spreadBefore = meanSpreads(students, dealt, classCount);
    out.spreadAfter = meanSpreads(students, out.classes, classCount);
    for (const Column& c : columns)
        out.columns.push_back({c.title, c.numeric, columnSpread(c, dealt, classCount),
                               columnSpread(c, out.classes, classCount)});
    return out;
}

}  // namespace qv::balance
