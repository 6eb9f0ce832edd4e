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
    std::vector<int32_t> badRows;  // 1-based rows that are neither empty nor a request
};

// The first sheet; its columns are found by their titles, else the first three are taken.
RulesFile readRules(const xls::Workbook& workbook);

// The same from a file of any workbook kind the readers know (.xls, .xlsx, .csv); nothing,
// with `why` saying so (GBK), when it cannot be read.
std::optional<RulesFile> readRulesFile(const std::filesystem::path& file, std::string& why);

// For users, in GBK: a row of the file that is not a request and was skipped.
std::string describeBadRow(int32_t row);

}  // namespace qv::balance
