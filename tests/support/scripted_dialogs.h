// Dialogs with scripted answers, recording what the commands showed.
#pragma once

#include <deque>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "session/ports.h"

namespace qv::testing {

class ScriptedDialogs : public Dialogs {
  public:
    struct Shown {
        std::string kind;     // "message", "okCancel", "input", "open", "save"
        std::string text;     // message text, input prompt, file filter
        std::string caption;  // message caption, input title, save dialog's initial name
    };

    // Answers, taken in order; a missing answer means Cancel.
    std::deque<std::optional<std::string>> inputs;
    std::deque<std::optional<std::filesystem::path>> files;
    std::deque<Answer> okCancelAnswers;

    std::vector<Shown> shown;
    int waitCursors = 0;
    int eventRuns = 0;

    void message(std::string_view text, std::string_view caption) override {
        shown.push_back({"message", std::string(text), std::string(caption)});
    }
    Answer okCancel(std::string_view text, std::string_view caption) override {
        shown.push_back({"okCancel", std::string(text), std::string(caption)});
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
    std::optional<std::filesystem::path> openFile(std::string_view filter) override {
        shown.push_back({"open", std::string(filter), {}});
        return next(files);
    }
    std::optional<std::filesystem::path> saveFile(std::string_view filter,
                                                  std::string_view defaultExtension,
                                                  std::string_view initialName) override {
        shown.push_back({"save", std::string(filter), std::string(initialName)});
        lastDefaultExtension = std::string(defaultExtension);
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

  private:
    template <class T>
    static std::optional<T> next(std::deque<std::optional<T>>& q) {
        if (q.empty()) return std::nullopt;
        auto v = q.front();
        q.pop_front();
        return v;
    }
};

}  // namespace qv::testing
