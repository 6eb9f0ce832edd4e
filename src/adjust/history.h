// The hand adjustments of a division as data: each step is the list of students (by their
// record in the division table) whose class it changed, so it can be taken back and done
// again exactly. A new division made over adjusted work is a step too, with the class count
// it changed, so that taking it back brings the adjusted division back.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace qv::adjust {

struct ClassChange {
    int32_t record = 0;  // zero-based position in the division table
    int32_t before = 0;
    int32_t after = 0;
};

using Step = std::vector<ClassChange>;

struct Entry {
    Step step;
    std::string what;  // GBK, for the status line: "把3名学生调到第2班"
    // A new division: the class counts before and after it; a hand step keeps the count.
    bool division = false;
    int32_t classesBefore = 0;
    int32_t classesAfter = 0;
};

class History {
  public:
    // A new step drops what was undone before it.
    void record(Entry entry) {
        undone_.clear();
        done_.push_back(std::move(entry));
    }
    bool canUndo() const { return !done_.empty(); }
    bool canRedo() const { return !undone_.empty(); }
    const Entry& nextUndo() const { return done_.back(); }
    const Entry& nextRedo() const { return undone_.back(); }
    // Called once the step's reversal (or repetition) is on disk.
    void undone() {
        undone_.push_back(std::move(done_.back()));
        done_.pop_back();
    }
    void redone() {
        done_.push_back(std::move(undone_.back()));
        undone_.pop_back();
    }
    void clear() {
        done_.clear();
        undone_.clear();
    }

    // Students whose class the hand steps done since the last division changed, counting
    // each once and not those moved back where they were dealt.
    int32_t adjustedStudents() const {
        std::unordered_map<int32_t, std::pair<int32_t, int32_t>> classes;  // first, last
        for (auto it = done_.rbegin(); it != done_.rend() && !it->division; ++it)
            for (auto change = it->step.rbegin(); change != it->step.rend(); ++change) {
                const auto [at, fresh] =
                    classes.try_emplace(change->record, change->before, change->after);
                if (!fresh) at->second.first = change->before;
            }
        int32_t changed = 0;
        for (const auto& [record, firstLast] : classes)
            if (firstLast.first != firstLast.second) ++changed;
        return changed;
    }

  private:
    std::vector<Entry> done_, undone_;
};

// The step that takes `step` back.
inline Step reversed(const Step& step) {
    Step back;
    back.reserve(step.size());
    for (auto it = step.rbegin(); it != step.rend(); ++it)
        back.push_back({it->record, it->after, it->before});
    return back;
}

}  // namespace qv::adjust
