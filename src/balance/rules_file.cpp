/*
 * Reads pairs of student numbers with a same-class or different-class demand from a workbook's
 * first sheet, and words the rows it had to skip. readRules sorts the rows into requests, self
 * rows and bad rows; readRulesFile puts opening the file and refusing a useless one around it.
 * describeSkippedRows merges the two skipped lists again for display.
 */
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
    // Text of blanks alone must leave here, since substr would throw when given npos as its start.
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
        // The first two columns with this title make up the pair, in sheet order; a third one is
        // ignored.
        if (title == texts::fields::studentNumber) {
            if (first < 0)
                first = c;
            else if (second < 0)
                second = c;
        } else if (title == texts::balance::requirementTitle && kind < 0) {
            kind = c;
        }
    }
    // If even one title is missing, the columns found by title are dropped too and the first three
    // are used by position. The first row still counts as titles and is not read as a request.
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
        // Reached by rows with some content: a missing number or any other wording of the demand
        // makes the row bad.
        if (a.empty() || b.empty() ||
            (k != texts::balance::sameClass && k != texts::balance::differentClass)) {
            // Sheet rows count from 0 here, while users see them from 1.
            out.badRows.push_back(r + 1);
            continue;
        }
        // Compared as trimmed text, so "007" and "7" are two different students.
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
    // A file with nothing but self rows is accepted, so that the caller can still report them; bad
    // rows alone are not enough.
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
    // The map puts both lists into one row order. readRules enters a row in one list at most, so
    // no entry hides another.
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
    // With 25 skipped rows, 20 are listed and this line counts the other 5. The test also keeps
    // the unsigned subtraction from wrapping.
    if (rows.size() > kListedProblems)
        lines.push_back(std::string(texts::balance::moreBefore) +
                        text::fromInteger(int64_t(rows.size() - kListedProblems)) +
                        std::string(texts::balance::moreAfter));
    return lines;
}

}  // namespace qv::balance
