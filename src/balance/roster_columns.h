// The roster's columns beyond the record's fields (语文, 毕业学校, 住宿 ...), kept so that the
// balancing can even them out. The roster table holds the eight fields only and its bytes stay
// as they are: the import writes these columns into a file of their own in the data folder,
// one line per roster record, each with the record's 学号 and 姓名 to find it again in the
// division (whose order differs). Text, GBK, tab-separated, with \\, \t, \n and \r escaped.
#pragma once

#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "balance/optimizer.h"

namespace qv::balance {

struct RosterColumns {
    std::vector<std::string> titles;               // GBK
    std::vector<std::string> ids, names;           // of each roster record, in table order
    std::vector<std::vector<std::string>> values;  // [record][column]
};

std::filesystem::path rosterColumnsPath(const std::filesystem::path& dataFolder);

std::string formatRosterColumns(const RosterColumns& columns);
// Nothing for text that is not such a file (damaged files are not trusted).
std::optional<RosterColumns> parseRosterColumns(std::string_view text);

bool writeRosterColumns(const std::filesystem::path& file, const RosterColumns& columns);
// Nothing when there is no file or it cannot be read as one.
std::optional<RosterColumns> readRosterColumns(const std::filesystem::path& file);

// Column `title` for the students (found by 学号 and 姓名; the k-th student of a 学号 and name
// takes the k-th record of them): numeric when every value that is not empty is a number (an
// empty one then counts as the column's mean, so it pulls no class either way), text
// otherwise (an empty value is a value like any other). Nothing when there is no such column.
// Whether column k holds numbers: every value that is not empty is one, and one at least.
// Such a column can be split into score bands.
bool numericColumn(const RosterColumns& columns, std::size_t k);

std::optional<Column> rosterColumn(const RosterColumns& columns, std::string_view title,
                                   std::span<const Student> students);

}  // namespace qv::balance
