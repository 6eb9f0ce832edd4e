/*
 * Holds what the window interfaces can do without a window: text kept in memory, file-type strings
 * split into lists, and the integer question.
 */
#include "session/ports.h"

#include "text/rules.h"

namespace qv {

// The text is stored before onChanged runs, so the callback reads the new one; setting an equal
// text calls it too.
void MemoryText::setText(std::string_view text) {
    text_.assign(text);
    if (onChanged) onChanged();
}

void MemoryText::append(std::string_view text) {
    text_.append(text);
    if (onChanged) onChanged();
}

FileFilters parseFileFilters(std::string_view filter) {
    std::vector<std::string_view> parts;
    for (std::size_t start = 0;;) {
        const std::size_t bar = filter.find('|', start);
        parts.push_back(filter.substr(start, bar == std::string_view::npos ? bar : bar - start));
        if (bar == std::string_view::npos) break;
        start = bar + 1;
    }
    const auto trimmed = [](std::string_view p) {
        while (!p.empty() && p.front() == ' ') p.remove_prefix(1);
        while (!p.empty() && p.back() == ' ') p.remove_suffix(1);
        return p;
    };
    FileFilters filters;
    // Parts are taken in pairs: "A|*.xls|B" makes three, and B, having no partner, is never
    // reached.
    for (std::size_t i = 0; i + 1 < parts.size(); i += 2) {
        FileFilter& f = filters.emplace_back();
        f.description = parts[i];
        std::string_view patterns = parts[i + 1];
        // For "*.xls; *.xlsx" start goes 0, 6, 14 and stops past the length of 13. Empty patterns,
        // as between ";;", are dropped.
        for (std::size_t start = 0; start <= patterns.size();) {
            std::size_t semi = patterns.find(';', start);
            if (semi == std::string_view::npos) semi = patterns.size();
            if (const auto p = trimmed(patterns.substr(start, semi - start)); !p.empty())
                f.patterns.emplace_back(p);
            start = semi + 1;
        }
    }
    return filters;
}

void askInteger(Dialogs& dialogs, std::string_view title, std::string_view prompt,
                std::string_view initial, int32_t& value) {
    if (auto typed = dialogs.inputInteger(title, prompt, initial)) value = text::toInteger(*typed);
}

}  // namespace qv
