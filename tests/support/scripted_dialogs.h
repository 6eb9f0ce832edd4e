// Dialogs with scripted answers, recording what the commands showed.
#pragma once

#include <deque>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "session/ports.h"

namespace qv::testing {

// Stands in for the user: each dialog call appends what it was given to a record, then returns at
// once with the front entry of an answer queue. A test fills the queues before it runs a command
// and reads the records afterwards. Text and file answers go through one shared helper, while
// okCancel handles its own queue. Wait cursors and event runs are only counted and leave no entry
// among the dialogs.
class ScriptedDialogs : public Dialogs {
  public:
    struct Shown {
        std::string kind;     // "message", "okCancel", "input", "open", "save"
        std::string text;     // message text, input prompt, file filter
        std::string caption;  // message caption, input title, save dialog's initial name
    };

    // Answers, taken in order; a missing answer means Cancel.
    std::deque<std::optional<std::string>> inputs;
    // Open and save dialogs draw from this one queue, so paths must be queued in the order the
    // dialogs appear, whichever kind they are.
    std::deque<std::optional<std::filesystem::path>> files;
    std::deque<Answer> okCancelAnswers;

    std::vector<Shown> shown;
    int waitCursors = 0;
    int eventRuns = 0;

    void message(std::string_view text, std::string_view caption) override {
        // The views are copied into strings, because the record outlives the caller's text.
        shown.push_back({"message", std::string(text), std::string(caption)});
    }
    Answer okCancel(std::string_view text, std::string_view caption) override {
        shown.push_back({"okCancel", std::string(text), std::string(caption)});
        // With nothing queued the answer is Ok, so a test that wants another answer has to queue
        // it.
        if (okCancelAnswers.empty()) return Answer::Ok;
        const Answer a = okCancelAnswers.front();
        okCancelAnswers.pop_front();
        return a;
    }
    std::optional<std::string> inputInteger(std::string_view title, std::string_view prompt,
                                            std::string_view initial) override {
        shown.push_back({"input", std::string(prompt), std::string(title)});
        lastInitial = std::string(initial);
        return next(inputs);
    }
    // The filters are shown as "description|pattern;pattern|…".
    static std::string filterText(const FileFilters& filters) {
        std::string out;
        for (const FileFilter& f : filters) {
            // Filters A with *.x and *.y, then B with *.z, give "A|*.x;*.y|B|*.z".
            if (!out.empty()) out += '|';
            out += f.description + '|';
            for (std::size_t i = 0; i < f.patterns.size(); ++i)
                out += (i ? ";" : "") + f.patterns[i];
        }
        return out;
    }
    std::optional<std::filesystem::path> openFile(const FileFilters& filters,
                                                  const std::filesystem::path& folder) override {
        shown.push_back({"open", filterText(filters), {}});
        folders.push_back(folder);
        return next(files);
    }
    std::optional<std::filesystem::path> saveFile(const FileFilters& filters,
                                                  std::string_view defaultExtension,
                                                  std::string_view initialName,
                                                  const std::filesystem::path& folder) override {
        shown.push_back({"save", filterText(filters), std::string(initialName)});
        lastDefaultExtension = std::string(defaultExtension);
        folders.push_back(folder);
        return next(files);
    }
    void waitCursor() override { ++waitCursors; }
    void processEvents() override { ++eventRuns; }

    // The messages (kind "message" or "okCancel") in the order shown.
    std::vector<Shown> messages() const {
        std::vector<Shown> out;
        for (const auto& s : shown)
            if (s.kind == "message" || s.kind == "okCancel") out.push_back(s);
        return out;
    }

    std::string lastInitial;
    std::string lastDefaultExtension;
    // One entry per open or save call, so its indexes match the file dialogs alone, not the
    // entries of shown.
    std::vector<std::filesystem::path> folders;  // where each file dialog started

  private:
    template <class T>
    static std::optional<T> next(std::deque<std::optional<T>>& q) {
        // A queued nullopt gives the same result but uses up an entry, so one dialog can be
        // cancelled and later ones still answered.
        if (q.empty()) return std::nullopt;
        auto v = q.front();
        q.pop_front();
        return v;
    }
};

}  // namespace qv::testing
