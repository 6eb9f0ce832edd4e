// Keep-together and keep-apart requests read from a workbook or CSV file: columns 学号, 学号
// and 要求 (同班 or 分班), titles in the first row.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "balance/optimizer.h"
#include "xls/workbook.h"

namespace qv::balance {

struct RulesFile {
    std::vector<Rule> rules;
    std::vector<int32_t> badRows;   // 1-based rows that are neither empty nor a request
    std::vector<int32_t> selfRows;  // 1-based rows asking of a student with himself, skipped
};

// The most skipped rows, and requests that cannot be met, that are listed one by one.
inline constexpr size_t kListedProblems = 20;

// The first sheet; its columns are found by their titles, else the first three are taken.
RulesFile readRules(const xls::Workbook& workbook);

// The same from a file of any workbook kind the readers know (.xls, .xlsx, .csv); nothing,
// with `why` saying so (GBK), when it cannot be read or holds no request at all (a roster
// chosen by mistake, say).
std::optional<RulesFile> readRulesFile(const std::filesystem::path& file, std::string& why);

// For users, in GBK: a row of the file that is not a request and was skipped.
std::string describeBadRow(int32_t row);
// The rows skipped, in row order, one line each (GBK): the first kListedProblems, then a
// line saying how many more there are.
std::vector<std::string> describeSkippedRows(const RulesFile& file);

}  // namespace qv::balance
