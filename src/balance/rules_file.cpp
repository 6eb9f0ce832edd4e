#include "balance/rules_file.h"

#include <algorithm>
#include <map>
#include <numeric>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "import/value_text.h"
#include "text/rules.h"
#include "text/texts.h"
#include "xls/workbook_file.h"

namespace qv::balance {

namespace {

std::string trimmed(std::string s) {
    const auto first = s.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return {};
    return s.substr(first, s.find_last_not_of(" \t\r\n") - first + 1);
}

}  // namespace

RulesFile readRules(const xls::Workbook& workbook) {
    RulesFile out;
    if (workbook.sheets.empty() || workbook.sheets.front().empty()) return out;
    const xls::Sheet& sheet = workbook.sheets.front();
    const int32_t titles = sheet.firstRow();
    int32_t first = -1, second = -1, kind = -1;
    for (int32_t c = sheet.firstCol(); c <= sheet.lastCol(); ++c) {
        const std::string title = trimmed(cellText(sheet.cell(titles, c)));
        if (title == texts::fields::studentNumber) {
            if (first < 0)
                first = c;
            else if (second < 0)
                second = c;
        } else if (title == texts::balance::requirementTitle && kind < 0) {
            kind = c;
        }
    }
    if (first < 0 || second < 0 || kind < 0) {
        first = sheet.firstCol();
        second = first + 1;
        kind = first + 2;
    }
    for (int32_t r = titles + 1; r <= sheet.lastRow(); ++r) {
        const std::string a = trimmed(cellText(sheet.cell(r, first)));
        const std::string b = trimmed(cellText(sheet.cell(r, second)));
        const std::string k = trimmed(cellText(sheet.cell(r, kind)));
        if (a.empty() && b.empty() && k.empty()) continue;
        if (a.empty() || b.empty() ||
            (k != texts::balance::sameClass && k != texts::balance::differentClass)) {
            out.badRows.push_back(r + 1);
            continue;
        }
        if (a == b) {
            out.selfRows.push_back(r + 1);
            continue;
        }
        out.rules.push_back({a, b, k == texts::balance::sameClass});
    }
    return out;
}

std::optional<RulesFile> readRulesFile(const std::filesystem::path& file, std::string& why) {
    const xls::ReadResult book = xls::readWorkbookFile(file);
    if (!book.workbook) {
        why = std::string(texts::balance::cannotReadConstraints) + xls::describe(book);
        return std::nullopt;
    }
    RulesFile rules = readRules(*book.workbook);
    if (rules.rules.empty() && rules.selfRows.empty()) {
        // Not one line of the expected form: most likely another file than meant.
        why = std::string(texts::balance::noRequests);
        return std::nullopt;
    }
    return rules;
}

std::string describeBadRow(int32_t row) {
    return std::string(texts::balance::badRowBefore) + text::fromInteger(row) +
           std::string(texts::balance::badRowAfter);
}

std::vector<std::string> describeSkippedRows(const RulesFile& file) {
    std::map<int32_t, bool> rows;  // row -> asks of a student with himself
    for (const int32_t r : file.badRows) rows.emplace(r, false);
    for (const int32_t r : file.selfRows) rows.emplace(r, true);
    std::vector<std::string> lines;
    for (const auto& [row, self] : rows) {
        if (lines.size() == kListedProblems) break;
        lines.push_back(self ? std::string(texts::balance::badRowBefore) + text::fromInteger(row) +
                                   std::string(texts::balance::selfRowAfter)
                             : describeBadRow(row));
    }
    if (rows.size() > kListedProblems)
        lines.push_back(std::string(texts::balance::moreBefore) +
                        text::fromInteger(int64_t(rows.size() - kListedProblems)) +
                        std::string(texts::balance::moreAfter));
    return lines;
}

std::vector<std::string> groupsLargerThanAClass(const std::vector<Rule>& rules,
                                                const std::vector<Student>& students,
                                                int32_t classes) {
    std::unordered_map<std::string, size_t> index;  // 学号 -> first student of that number
    for (size_t i = 0; i < students.size(); ++i) index.emplace(students[i].id, i);
    std::vector<int32_t> perClass(size_t(std::max(classes, 0)) + 1, 0);
    for (const Student& s : students)
        if (s.classNumber >= 1 && s.classNumber <= classes) ++perClass[size_t(s.classNumber)];
    const int32_t largest = *std::max_element(perClass.begin(), perClass.end());
    // Groups by union of the 同班 requests between students of the division.
    std::vector<size_t> parent(students.size());
    std::iota(parent.begin(), parent.end(), size_t{0});
    const auto root = [&](size_t i) {
        while (parent[i] != i) i = parent[i] = parent[parent[i]];
        return i;
    };
    for (const Rule& rule : rules) {
        const auto a = index.find(rule.first), b = index.find(rule.second);
        if (rule.together && a != index.end() && b != index.end())
            parent[root(a->second)] = root(b->second);
    }
    std::map<size_t, std::vector<std::string>> groups;  // by the first member's position
    std::unordered_set<std::string> seen;
    for (const Rule& rule : rules) {
        if (!rule.together) continue;
        for (const std::string* id : {&rule.first, &rule.second}) {
            const auto found = index.find(*id);
            if (found != index.end() && seen.insert(*id).second)
                groups[root(found->second)].push_back(*id);
        }
    }
    std::vector<std::string> lines;
    for (const auto& [at, ids] : groups) {
        if (int32_t(ids.size()) <= largest) continue;
        std::string names;
        for (size_t k = 0; k < ids.size() && k < 10; ++k)
            names += (k ? std::string(texts::balance::listSeparator) : std::string()) + ids[k];
        if (ids.size() > 10) names += texts::balance::andMore;
        lines.push_back(std::string(texts::balance::groupBefore) + names +
                        std::string(texts::balance::groupCount) +
                        text::fromInteger(int64_t(ids.size())) +
                        std::string(texts::balance::groupLargest) + text::fromInteger(largest) +
                        std::string(texts::balance::groupAfter));
    }
    return lines;
}

}  // namespace qv::balance
