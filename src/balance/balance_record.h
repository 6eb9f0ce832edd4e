// What a balancing leaves beside the tables so that the report and its workbook can say how the
// division came about: the seed, the roster's fingerprint, whether the time limit cut the
// search, and the spread of every balanced column. It holds a check of the division it made,
// so a division changed since (a new division, a hand adjustment, an undo) is not described
// by it. A plain text file, GBK, one "key=value" a line.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "balance/optimizer.h"

namespace qv::balance {

struct Record {
    uint64_t seed = 0;
    std::string fingerprint;
    bool timeCut = false;
    std::vector<ColumnSpread> columns;
    std::string division;  // divisionCheck() of the division the balancing made
};

// The file in the data folder.
std::filesystem::path recordPath(const std::filesystem::path& dataFolder);

// A check of a division: every student's 学号 and class, in table order.
std::string divisionCheck(std::span<const std::string> ids, std::span<const int32_t> classes);

std::string formatRecord(const Record& record);
// Nothing for text that is not a record (a damaged or foreign file is ignored, not trusted).
std::optional<Record> parseRecord(std::string_view text);

bool writeRecord(const std::filesystem::path& file, const Record& record);
std::optional<Record> readRecord(const std::filesystem::path& file);

}  // namespace qv::balance
