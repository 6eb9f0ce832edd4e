#include "balance/optimizer.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <map>
#include <numeric>
#include <string_view>
#include <unordered_map>

namespace qv::balance {

namespace {

using Clock = std::chrono::steady_clock;
constexpr double kInf = std::numeric_limits<double>::infinity();
// The statistics show class means cut to hundredths: a smaller spread cannot be seen there,
// so the search stops when every spread is at most this.
constexpr double kGoodEnough = 0.01;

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

// The means of the classes that have students, with the two highest and two lowest of each
// score kept aside, so that the spread after exchanging two students of classes x and y is
// known without looking at the other classes again.
struct Extremes {
    struct Entry {
        double mean;
        int32_t cls;
    };
    std::array<std::array<Entry, 3>, kScoreCount> top, bottom;
    Scores spread{};
};

class Search {
  public:
    Search(std::span<const Student> students, int32_t classCount, const Request& request,
           const Progress& progress)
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
        tally();
    }

    Outcome run() {
        Outcome out;
        out.spreadBefore = meanSpreads(s_, cls_, n_);
        readRequests(out);
        if (!cancelled_) gatherGroups();
        if (!cancelled_) separatePairs();
        buildPools();
        if (!cancelled_) randomDescent();
        if (!cancelled_) narrowExtremes();
        if (cancelled_) {
            out.cancelled = true;
            out.classes.assign(cls_.size(), 0);
            for (std::size_t i = 0; i < s_.size(); ++i) out.classes[i] = s_[i].classNumber;
            out.spreadAfter = out.spreadBefore;
            return out;
        }
        out.classes = cls_;
        out.swaps = swaps_;
        out.spreadAfter = meanSpreads(s_, cls_, n_);
        listUnmet(out);
        return out;
    }

  private:
    bool inRange(int32_t c) const { return c >= 1 && c <= n_; }

    void internSexes() {
        std::map<std::string_view, int32_t> keys;
        for (std::size_t i = 0; i < s_.size(); ++i)
            sex_[i] = keys.try_emplace(s_[i].sex, static_cast<int32_t>(keys.size())).first->second;
        sexCount_ = static_cast<int32_t>(keys.size());
    }

    void tally() {
        sums_.assign(static_cast<std::size_t>(n_ + 1), Scores{});
        sizes_.assign(static_cast<std::size_t>(n_ + 1), 0);
        Scores total{};
        int64_t counted = 0;
        for (std::size_t i = 0; i < s_.size(); ++i) {
            if (!inRange(cls_[i])) continue;
            ++sizes_[cls_[i]];
            ++counted;
            for (int k = 0; k < kScoreCount; ++k) {
                sums_[cls_[i]][k] += s_[i].scores[k];
                total[k] += s_[i].scores[k];
            }
        }
        for (int k = 0; k < kScoreCount; ++k) target_[k] = counted ? total[k] / counted : 0;
        for (int32_t c = 1; c <= n_; ++c)
            if (sizes_[c] > 0) active_.push_back(c);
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

        // Keep-together groups, and those whose fixed members already sit in different
        // classes (or outside the classes), which no exchange can gather.
        std::map<int32_t, std::vector<int32_t>> members;
        for (std::size_t i = 0; i < s_.size(); ++i) {
            members[groups.find(static_cast<int32_t>(i))].push_back(static_cast<int32_t>(i));
        }
        groupOf_.assign(s_.size(), -1);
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
            const auto g = static_cast<int32_t>(groups_.size());
            for (int32_t m : list) groupOf_[m] = g;
            groups_.push_back({list, fixed});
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

        if (request_.sameNameApart) {
            std::map<std::string_view, std::vector<int32_t>> byName;
            for (std::size_t i = 0; i < s_.size(); ++i)
                if (!s_[i].name.empty() && inRange(cls_[i]))
                    byName[s_[i].name].push_back(static_cast<int32_t>(i));
            for (auto& [name, list] : byName) {
                if (list.size() < 2) continue;
                if (list.size() > static_cast<std::size_t>(n_)) {
                    out.contradictions.push_back({ProblemKind::SameNameTooMany, idsOf(list)});
                    continue;
                }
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
    bool keepsApart(int32_t a, int32_t b) const {
        for (int32_t p : partners_[a])
            if (p != b && cls_[p] == cls_[b]) return false;
        for (int32_t p : partners_[b])
            if (p != a && cls_[p] == cls_[a]) return false;
        return true;
    }

    double deviation(int32_t c, const Scores& sums) const {
        double d = 0;
        for (int k = 0; k < kScoreCount; ++k) {
            const double e = sums[k] / sizes_[c] - target_[k];
            d += e * e;
        }
        return d;
    }

    // Change of the sum of squared deviations of the class means if a and b change places.
    double gain(int32_t a, int32_t b) const {
        const int32_t x = cls_[a], y = cls_[b];
        Scores sx = sums_[x], sy = sums_[y];
        for (int k = 0; k < kScoreCount; ++k) {
            const double d = s_[b].scores[k] - s_[a].scores[k];
            sx[k] += d;
            sy[k] -= d;
        }
        return deviation(x, sx) + deviation(y, sy) - deviation(x, sums_[x]) -
               deviation(y, sums_[y]);
    }

    void exchange(int32_t a, int32_t b) {
        const int32_t x = cls_[a], y = cls_[b];
        for (int k = 0; k < kScoreCount; ++k) {
            const double d = s_[b].scores[k] - s_[a].scores[k];
            sums_[x][k] += d;
            sums_[y][k] -= d;
        }
        std::swap(cls_[a], cls_[b]);
        if (!pools_.empty()) {
            std::swap(pool(x, sex_[a])[poolPos_[a]], pool(y, sex_[b])[poolPos_[b]]);
            std::swap(poolPos_[a], poolPos_[b]);
        }
        ++swaps_;
    }

    // Students that the balancing may exchange: movable and in no keep-together group.
    bool free(int32_t i) const { return movable_[i] && groupOf_[i] < 0; }

    // The free student of class c and the given sex that b can exchange with, least costly.
    int32_t bestPartnerIn(int32_t c, int32_t a) const {
        int32_t best = -1;
        double bestGain = kInf;
        for (std::size_t i = 0; i < s_.size(); ++i) {
            const auto b = static_cast<int32_t>(i);
            if (cls_[b] != c || sex_[b] != sex_[a] || !free(b) || !keepsApart(a, b)) continue;
            const double g = gain(a, b);
            if (g < bestGain) bestGain = g, best = b;
        }
        return best;
    }

    bool checkTime() {
        const double used =
            std::chrono::duration<double>(Clock::now() - start_).count() / request_.seconds;
        if (progress_ && !progress_(std::min(used, 1.0))) cancelled_ = true;
        return !cancelled_ && used < 1.0;
    }

    // ---- phases -------------------------------------------------------------------------

    // Each keep-together group is brought into the class of its fixed member, or else the
    // class that holds most of it, by exchanges with free students of the same sex.
    void gatherGroups() {
        for (auto& group : groups_) {
            int32_t target = group.fixed;
            if (target == 0) {
                std::map<int32_t, int32_t> count;
                for (int32_t m : group.members) ++count[cls_[m]];
                int32_t most = 0;
                for (auto [c, k] : count)
                    if (k > most) most = k, target = c;
            }
            group.target = target;
            for (int32_t m : group.members) {
                if (cls_[m] == target) continue;
                const int32_t b = bestPartnerIn(target, m);
                if (b >= 0) exchange(m, b);
            }
            for (int32_t m : group.members) movable_[m] = 0;  // the group stays where it is
            if (!checkTime()) return;
        }
    }

    // Two students to keep apart that share a class: one of them changes places with a free
    // student of another class.
    void separatePairs() {
        for (auto [a, b] : pairs_) {
            if (cls_[a] != cls_[b]) continue;
            for (int32_t mover : {a, b}) {
                if (!free(mover)) continue;
                int32_t best = -1;
                double bestGain = kInf;
                for (std::size_t i = 0; i < s_.size(); ++i) {
                    const auto o = static_cast<int32_t>(i);
                    if (cls_[o] == cls_[mover] || sex_[o] != sex_[mover] || !free(o) ||
                        !keepsApart(mover, o))
                        continue;
                    const double g = gain(mover, o);
                    if (g < bestGain) bestGain = g, best = o;
                }
                if (best >= 0) {
                    exchange(mover, best);
                    break;
                }
            }
            if (!checkTime()) return;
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

    // Random exchanges of two free students of the same sex, kept when they bring the class
    // means closer to the overall means, until many tries in a row bring nothing or the
    // spreads are below what the statistics can show.
    void randomDescent() {
        if (freeList_.size() < 2) return;
        const int64_t patience =
            std::max<int64_t>(20000, 2 * static_cast<int64_t>(freeList_.size()));
        int64_t idle = 0;
        bool improvedSinceCheck = false;
        for (int64_t tries = 0; idle < patience; ++tries, ++idle) {
            if ((tries & 0xFFF) == 0) {
                if (!checkTime()) return;
                if (improvedSinceCheck && widest(extremes()) <= kGoodEnough) return;
                improvedSinceCheck = false;
            }
            const int32_t a = freeList_[random_.below(static_cast<uint32_t>(freeList_.size()))];
            const auto& same = bySex_[sex_[a]];
            const int32_t b = same[random_.below(static_cast<uint32_t>(same.size()))];
            if (cls_[a] == cls_[b]) continue;
            if (gain(a, b) < -1e-12 && keepsApart(a, b)) {
                exchange(a, b);
                idle = 0;
                improvedSinceCheck = true;
            }
        }
    }

    static double widest(const Extremes& e) {
        return *std::max_element(e.spread.begin(), e.spread.end());
    }

    Extremes extremes() const {
        Extremes e;
        for (int k = 0; k < kScoreCount; ++k) {
            e.top[k].fill({-kInf, 0});
            e.bottom[k].fill({kInf, 0});
            for (int32_t c : active_) {
                const double m = sums_[c][k] / sizes_[c];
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
            e.spread[k] = active_.size() < 2 ? 0 : e.top[k][0].mean - e.bottom[k][0].mean;
        }
        return e;
    }

    // The largest spread of class means if a and b changed places.
    double widestAfter(const Extremes& e, int32_t a, int32_t b) const {
        const int32_t x = cls_[a], y = cls_[b];
        double widest = 0;
        for (int k = 0; k < kScoreCount; ++k) {
            const double d = s_[b].scores[k] - s_[a].scores[k];
            const double mx = (sums_[x][k] + d) / sizes_[x], my = (sums_[y][k] - d) / sizes_[y];
            double hi = std::max(mx, my), lo = std::min(mx, my);
            for (const auto& t : e.top[k])
                if (t.cls != x && t.cls != y) {
                    hi = std::max(hi, t.mean);
                    break;
                }
            for (const auto& t : e.bottom[k])
                if (t.cls != x && t.cls != y) {
                    lo = std::min(lo, t.mean);
                    break;
                }
            widest = std::max(widest, hi - lo);
        }
        return widest;
    }

    // The best exchange between classes x and y that narrows the widest spread, or that keeps
    // it and brings the means closer overall; false when there is none.
    bool improveBetween(const Extremes& e, double widest, int32_t x, int32_t y) {
        int32_t bestA = -1, bestB = -1;
        double bestWidest = widest, bestGain = 0;
        for (int32_t sex = 0; sex < sexCount_; ++sex)
            for (int32_t a : pool(x, sex))
                for (int32_t b : pool(y, sex)) {
                    const double w = widestAfter(e, a, b);
                    if (w > bestWidest + 1e-12) continue;
                    const double g = gain(a, b);
                    const bool better = w < bestWidest - 1e-12 ? true : g < bestGain - 1e-12;
                    if (better && keepsApart(a, b))
                        bestA = a, bestB = b, bestWidest = w, bestGain = g;
                }
        if (bestA < 0) return false;
        exchange(bestA, bestB);
        return true;
    }

    // Works on the widest spread directly: exchanges between the classes with the highest
    // and the lowest mean of that score, else between one of them and any other class.
    void narrowExtremes() {
        if (active_.size() < 2) return;
        for (std::size_t round = 0;; ++round) {
            if ((round & 0xF) == 0 && !checkTime()) return;
            const Extremes e = extremes();
            const int ks = static_cast<int>(std::max_element(e.spread.begin(), e.spread.end()) -
                                            e.spread.begin());
            const double widest = e.spread[ks];
            if (widest <= kGoodEnough) return;
            const int32_t hi = e.top[ks][0].cls, lo = e.bottom[ks][0].cls;
            if (improveBetween(e, widest, hi, lo)) continue;
            bool improved = false;
            for (int32_t c : active_) {
                if (c == hi || c == lo) continue;
                if (improveBetween(e, widest, hi, c) || improveBetween(e, widest, lo, c)) {
                    improved = true;
                    break;
                }
            }
            if (!improved) return;
        }
    }

    void listUnmet(Outcome& out) const {
        for (const auto& group : groups_) {
            const bool together = std::all_of(group.members.begin(), group.members.end(),
                                              [&](int32_t m) { return cls_[m] == group.target; });
            if (!together)
                out.unmet.push_back({ProblemKind::GroupCannotGather, idsOf(group.members)});
        }
        for (auto [a, b] : pairs_) {
            if (cls_[a] != cls_[b] || !inRange(cls_[a])) continue;
            const bool stuck = !free(a) && !free(b);
            out.unmet.push_back(
                {stuck ? ProblemKind::ApartCannotMove : ProblemKind::ApartNotSeparated,
                 {s_[a].id, s_[b].id}});
        }
    }

    struct Group {
        std::vector<int32_t> members;
        int32_t fixed = 0;   // class of a member that cannot move, 0 when none
        int32_t target = 0;  // the class the group is gathered in
    };

    std::span<const Student> s_;
    int32_t n_;
    const Request& request_;
    const Progress& progress_;
    Clock::time_point start_;
    bool cancelled_ = false;

    std::vector<int32_t> cls_;
    std::vector<uint8_t> movable_;
    std::vector<int32_t> sex_;
    int32_t sexCount_ = 0;
    std::vector<std::vector<int32_t>> partners_;
    std::vector<std::pair<int32_t, int32_t>> pairs_;
    std::vector<int32_t> groupOf_;
    std::vector<Group> groups_;

    std::vector<Scores> sums_;
    std::vector<int32_t> sizes_;
    std::vector<int32_t> active_;
    Scores target_{};

    std::vector<std::vector<int32_t>> pools_;
    std::vector<int32_t> poolPos_;
    std::vector<std::vector<int32_t>> bySex_;
    std::vector<int32_t> freeList_;
    Random random_;
    int64_t swaps_ = 0;
};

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

Outcome optimize(std::span<const Student> students, int32_t classCount, const Request& request,
                 const Progress& progress) {
    return Search(students, classCount, request, progress).run();
}

}  // namespace qv::balance
