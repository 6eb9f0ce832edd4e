// The hand adjustments of a division as data: each step is the list of students (by their
// record in the division table) whose class it changed, so it can be taken back and done
// again exactly.
#pragma once

#include <cstdint>
#include <vector>

namespace qv::adjust {

struct ClassChange {
    int32_t record = 0;  // zero-based position in the division table
    int32_t before = 0;
    int32_t after = 0;
};

using Step = std::vector<ClassChange>;

class History {
  public:
    // A new step drops what was undone before it.
    void record(Step step) {
        undone_.clear();
        done_.push_back(std::move(step));
    }
    bool canUndo() const { return !done_.empty(); }
    bool canRedo() const { return !undone_.empty(); }
    const Step& nextUndo() const { return done_.back(); }
    const Step& nextRedo() const { return undone_.back(); }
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

  private:
    std::vector<Step> done_, undone_;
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
