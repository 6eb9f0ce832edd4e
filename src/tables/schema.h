// The student record and the three table files that hold it, one per stage of the work.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qv::tables {

enum class FieldType : int32_t { Integer = 3, Text = 10 };

inline constexpr uint32_t kTextWidth = 20;

struct Field {
    std::string name;  // GBK
    FieldType type;
    uint32_t offset;  // inside a record; the record number takes bytes 0..3
    uint32_t width;   // 20 for text, 0 for a 4-byte integer
};

struct Schema {
    std::vector<Field> fields;
    uint32_t recordLength;
};

// The eight field names of the student record, in position order (GBK).
const std::array<std::string, 8>& recordFieldNames();
// The first `count` field names: the titles of a grid that shows the record.
std::vector<std::string> recordTitles(int count);

enum class TableKind { Roster, Ranked, Division };

const Schema& schemaOf(TableKind kind);
// File name in the program folder: xinxi.edb, banji.edb, fenban.edb.
std::string_view fileNameOf(TableKind kind);

// The exact bytes of an empty table file (692 bytes for these eight-field tables).
std::vector<uint8_t> emptyTableImage(TableKind kind);

// The table file layout.
inline constexpr char kMagic[4] = {'W', 'E', 'D', 'B'};
inline constexpr uint32_t kVersion = 0x00010000;
inline constexpr uint32_t kHeaderSize = 116;
inline constexpr uint32_t kDescriptorSize = 72;
inline constexpr uint32_t kFieldNameBytes = 20;

}  // namespace qv::tables
