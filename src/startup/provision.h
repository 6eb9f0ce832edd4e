// Writes every missing data file into the program folder at start, so the commands always
// find their tables and users find a blank roster workbook to fill in.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace qv::startup {

struct DataFile {
    std::string name;  // UTF-8 file name inside the program folder
    std::function<std::vector<uint8_t>()> image;
    bool hidden;
};

// The data files in the order they are provisioned.
const std::vector<DataFile>& dataFiles();

// For each data file that does not exist (a folder of that name counts as existing): write
// its image and, for the tables, make it hidden. An existing file is never read or
// rewritten. Failures are silent; the commands then meet a table that does not open.
void provision(const std::filesystem::path& programDir);

}  // namespace qv::startup
