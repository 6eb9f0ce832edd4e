/*
 * Stores a roster's extra columns as tab-separated text, reads them back, and turns one of them
 * into the values the balancing takes. formatRosterColumns and parseRosterColumns mirror one
 * another: a magic line, a title line, then a line per record whose first two cells are the id and
 * the name, so a change to one needs the same change in the other. The write and read functions
 * wrap this pair in file access. rosterColumn works on the parsed table: it matches records to
 * students, then settles whether the column is numbers or text.
 */
#include "balance/roster_columns.h"

#include <cmath>
#include <cstdlib>
#include <map>

#include "platform/files.h"
#include "text/rules.h"

namespace qv::balance {

namespace {

// Compared with the whole first line on reading, so a file whose first line differs by one
// character is refused.
constexpr std::string_view kMagic = "quorvel roster columns 1";

// Escaping keeps a tab or line break inside a value from looking like a separator, which lets the
// parser cut at raw line feeds first and split the cells afterwards.
void addLine(std::string& out, const std::vector<std::string>& cells) {
    for (std::size_t i = 0; i < cells.size(); ++i) {
        if (i) out += '\t';
        out += text::escapeField(cells[i]);
    }
    out += '\n';
}

// A whole number or decimal, blanks around it allowed; full-width forms count (as in the
// roster's own numbers).
bool isNumber(const std::string& s, double& value) {
    const std::string folded = text::foldFullWidth(s);
    const char* begin = folded.c_str();
    while (*begin == ' ') ++begin;
    // Blank text has to stop here: strtod would convert nothing and leave `end` on the terminator,
    // and the last test would then pass it as the number 0.
    if (!*begin) return false;
    char* end = nullptr;
    value = std::strtod(begin, &end);
    while (end && *end == ' ') ++end;
    // Nothing but blanks may follow the number: "85 " passes, "85x" does not. `value` is written
    // even when the answer is false.
    return end && !*end;
}

}  // namespace

std::filesystem::path rosterColumnsPath(const std::filesystem::path& dataFolder) {
    return dataFolder / "mingce_lie.txt";
}

std::string formatRosterColumns(const RosterColumns& c) {
    std::string out(kMagic);
    out += '\n';
    // Two empty titles stand over the ids and names, so the title line is as wide as a record's
    // line; the parser skips them by position.
    std::vector<std::string> head{"", ""};
    head.insert(head.end(), c.titles.begin(), c.titles.end());
    addLine(out, head);
    for (std::size_t r = 0; r < c.values.size(); ++r) {
        // A record beyond the end of `ids` or `names` gets an empty cell, which keeps its values
        // in their places.
        std::vector<std::string> row{r < c.ids.size() ? c.ids[r] : "",
                                     r < c.names.size() ? c.names[r] : ""};
        row.insert(row.end(), c.values[r].begin(), c.values[r].end());
        addLine(out, row);
    }
    return out;
}

std::optional<RosterColumns> parseRosterColumns(std::string_view text) {
    RosterColumns c;
    std::size_t at = 0, line = 0;
    while (at < text.size()) {
        // A last line without a line feed makes find return npos; min turns that into the end of
        // the text.
        const std::size_t end = std::min(text.find('\n', at), text.size());
        const std::string_view s = text.substr(at, end - at);
        at = end + 1;
        // The count goes up before the line is looked at, so below this test the title line is
        // number 2.
        if (line++ == 0) {
            if (s != kMagic) return std::nullopt;
            continue;
        }
        auto cells = text::splitEscapedFields(s);
        if (line == 2) {
            if (cells.size() < 2) return std::nullopt;
            c.titles.assign(cells.begin() + 2, cells.end());
            continue;
        }
        // One line of the wrong width refuses the whole text: three titles need five cells.
        // rosterColumn relies on this when it indexes a record's values by title position.
        if (cells.size() != c.titles.size() + 2) return std::nullopt;
        c.ids.push_back(std::move(cells[0]));
        c.names.push_back(std::move(cells[1]));
        c.values.emplace_back(std::make_move_iterator(cells.begin() + 2),
                              std::make_move_iterator(cells.end()));
    }
    // Empty text or a lone magic line is refused, while titles without records make a valid, empty
    // table.
    if (line < 2) return std::nullopt;
    return c;
}

bool writeRosterColumns(const std::filesystem::path& file, const RosterColumns& columns) {
    const std::string text = formatRosterColumns(columns);
    return platform::replaceFileAtomically(
        file, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

std::optional<RosterColumns> readRosterColumns(const std::filesystem::path& file) {
    std::vector<uint8_t> bytes;
    if (!platform::exists(file) || !platform::readWholeFile(file, bytes)) return std::nullopt;
    return parseRosterColumns(
        std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

bool numericColumn(const RosterColumns& columns, std::size_t k) {
    bool any = false;
    for (const auto& record : columns.values) {
        // A record too short for k is passed over like an empty value, so a k beyond the titles
        // ends in false, not in a bad access.
        if (k >= record.size() || record[k].empty()) continue;
        double value = 0;
        if (!isNumber(record[k], value)) return false;
        any = true;
    }
    return any;
}

std::optional<Column> rosterColumn(const RosterColumns& columns, std::string_view title,
                                   std::span<const Student> students) {
    // When a title occurs twice, the leftmost column is taken.
    std::size_t k = 0;
    while (k < columns.titles.size() && columns.titles[k] != title) ++k;
    if (k == columns.titles.size()) return std::nullopt;

    // Each student takes the next unused record of the same 学号 and name.
    std::map<std::pair<std::string_view, std::string_view>, std::vector<std::size_t>> records;
    // Records go in from last to first, so back() is the earliest one unused: records 2 and 7 of
    // one student are stored as 7, 2 and handed out as 2, then 7. `ids` and `names` must be as
    // long as `values` here.
    for (std::size_t r = columns.values.size(); r-- > 0;)
        records[{columns.ids[r], columns.names[r]}].push_back(r);
    std::vector<const std::string*> cells;
    static const std::string kEmpty;
    for (const Student& s : students) {
        auto it = records.find({s.id, s.name});
        if (it == records.end() || it->second.empty()) {
            // A student without a record left counts as having an empty value, so `cells` stays
            // parallel to `students`.
            cells.push_back(&kEmpty);
            continue;
        }
        cells.push_back(&columns.values[it->second.back()][k]);
        it->second.pop_back();
    }

    Column column;
    column.title = std::string(title);
    bool numeric = false;
    std::vector<double> numbers(cells.size(), 0);
    std::vector<uint8_t> present(cells.size(), 0);
    double total = 0;
    int64_t counted = 0;
    for (std::size_t i = 0; i < cells.size(); ++i) {
        if (cells[i]->empty()) continue;
        if (!isNumber(*cells[i], numbers[i])) {
            // One value that is no number turns the whole column into text, including the numbers
            // already read.
            numeric = false;
            counted = -1;
            break;
        }
        numeric = true;
        present[i] = 1;
        total += numbers[i];
        ++counted;
    }
    column.numeric = numeric && counted > 0;
    if (column.numeric) {
        // The mean, at the finest step the values take, so the column keeps its step.
        double step = 0.0001;
        // Tried from coarse to fine; the first step that divides all the values present wins, and
        // 0.0001 stays when none does.
        for (double candidate : {1.0, 0.5, 0.1, 0.05, 0.01, 0.001}) {
            bool fits = true;
            for (std::size_t i = 0; i < cells.size() && fits; ++i)
                if (present[i]) {
                    const double q = numbers[i] / candidate;
                    // The tolerance is needed because decimal steps are not exact in binary: 0.3 /
                    // 0.1 comes out just below 3.
                    fits = std::fabs(q - std::round(q)) < 1e-6;
                }
            if (fits) {
                step = candidate;
                break;
            }
        }
        // Values 80 and 85.5 fit the step 0.5; their mean 82.75 is 165.5 steps, rounded to 166, so
        // empty values become 83.
        const double mean = std::round(total / static_cast<double>(counted) / step) * step;
        for (std::size_t i = 0; i < cells.size(); ++i)
            if (!present[i]) numbers[i] = mean;
        column.numbers = std::move(numbers);
    } else {
        for (const std::string* c : cells) column.texts.push_back(*c);
    }
    return column;
}

}  // namespace qv::balance
