/*
 * Lays out the student record for each table kind and builds the bytes of an empty table from that
 * layout. makeSchema() pairs the shared field names with a list of types and works out the
 * offsets; emptyTableImage() writes the result as a header followed by one descriptor per field.
 * The kinds differ in their field types, two header values and file name.
 */
#include "tables/schema.h"

#include <cstring>

#include "text/texts.h"

namespace qv::tables {

namespace {

// Position matters: entry i is named by type i in each list given to makeSchema().
const std::array<std::string, 8> kNames = {
    std::string(texts::fields::studentNumber), std::string(texts::fields::name),
    std::string(texts::fields::sex),           std::string(texts::fields::score1),
    std::string(texts::fields::score2),        std::string(texts::fields::score3),
    std::string(texts::fields::total),         std::string(texts::fields::classNumber),
};

// Fields are packed without gaps after the 4-byte record number. For Ranked, three texts fill 4 to
// 63, the four integers start at 64, 68, 72 and 76, the last text at 80, and the record length is
// 100. Roster comes to 164 and Division to 84.
Schema makeSchema(const std::array<FieldType, 8>& types) {
    Schema s;
    uint32_t offset = 4;
    for (std::size_t i = 0; i < types.size(); ++i) {
        const bool text = types[i] == FieldType::Text;
        s.fields.push_back({kNames[i], types[i], offset, text ? kTextWidth : 0});
        offset += text ? kTextWidth : 4;
    }
    s.recordLength = offset;
    return s;
}

constexpr auto T = FieldType::Text;
constexpr auto I = FieldType::Integer;

struct Image {
    uint8_t created[8];
    uint32_t nextRecord;
};

// The values are fixed per kind, so every empty image of a kind has the same bytes.
const Image& imageOf(TableKind kind) {
    static const Image roster{{0xcb, 0x0e, 0x53, 0xd7, 0xd4, 0xb3, 0xe5, 0x40}, 2201};
    static const Image ranked{{0x98, 0xd0, 0x5e, 0x82, 0xd4, 0xb3, 0xe5, 0x40}, 3001};
    static const Image division{{0x7c, 0xfe, 0x2b, 0x84, 0xd4, 0xb3, 0xe5, 0x40}, 4201};
    switch (kind) {
        case TableKind::Roster:
            return roster;
        case TableKind::Ranked:
            return ranked;
        case TableKind::Division:
            break;
    }
    return division;
}

// Writes the lowest byte first whatever the machine's own order: 164 becomes A4 00 00 00. The
// buffer must already reach `at` + 4.
void put32(std::vector<uint8_t>& b, std::size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

}  // namespace

const std::array<std::string, 8>& recordFieldNames() {
    return kNames;
}

std::vector<std::string> recordTitles(int count) {
    // `count` must lie between 0 and 8, or the range runs past the array.
    return {kNames.begin(), kNames.begin() + count};
}

const Schema& schemaOf(TableKind kind) {
    static const Schema roster = makeSchema({T, T, T, T, T, T, T, T});
    static const Schema ranked = makeSchema({T, T, T, I, I, I, I, T});
    static const Schema division = makeSchema({T, T, T, I, I, I, I, I});
    switch (kind) {
        case TableKind::Roster:
            return roster;
        case TableKind::Ranked:
            return ranked;
        case TableKind::Division:
            break;
    }
    return division;
}

std::string_view fileNameOf(TableKind kind) {
    switch (kind) {
        case TableKind::Roster:
            return "xinxi.edb";
        case TableKind::Ranked:
            return "banji.edb";
        case TableKind::Division:
            break;
    }
    return "fenban.edb";
}

std::vector<uint8_t> emptyTableImage(TableKind kind) {
    const Schema& schema = schemaOf(kind);
    const Image& image = imageOf(kind);
    // 116 + 72 * 8 gives 692 bytes. They start as zero, so whatever is not set below, the rest of
    // a short name included, stays zero.
    std::vector<uint8_t> b(kHeaderSize + kDescriptorSize * schema.fields.size(), 0);
    std::memcpy(b.data(), kMagic, 4);
    put32(b, 4, kVersion);
    std::memcpy(b.data() + 8, image.created, 8);
    put32(b, 16, 0);
    put32(b, 20, image.nextRecord);
    put32(b, 24, schema.recordLength);
    put32(b, 112, static_cast<uint32_t>(schema.fields.size()));
    for (std::size_t i = 0; i < schema.fields.size(); ++i) {
        const Field& f = schema.fields[i];
        // Descriptors follow the header directly: field 0 at 116, field 1 at 188.
        const std::size_t at = kHeaderSize + kDescriptorSize * i;
        std::memcpy(b.data() + at, f.name.data(), f.name.size());
        put32(b, at + 20, static_cast<uint32_t>(f.type));
        put32(b, at + 24, f.offset);
        put32(b, at + 28, f.width);
    }
    return b;
}

}  // namespace qv::tables
