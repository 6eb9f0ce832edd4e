/*
 * Checks the table file format and the store that keeps such tables open. The table tests run in
 * memory: they take an image from emptyTableImage, open it with Table::fromBytes and move one
 * current record through it, on which reads and writes act. The store tests put the same images
 * into a temporary folder and follow a change from the current table to the file, which it reaches
 * at close. Field numbers count from 1 and positions from 0, while record numbers start at a value
 * set by the kind of table.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/files.h"
#include "support/temp_dir.h"
#include "tables/schema.h"
#include "tables/store.h"
#include "tables/table.h"

using namespace qv::tables;
using qv::testing::TempDir;

namespace {

// The empty-table layout written out byte by byte from the file format's tables.
std::vector<uint8_t> expectedImage(const uint8_t created[8], uint32_t next, uint32_t recLen,
                                   const char* types) {
    // Spelled as bytes, the names do not depend on the encoding assumed for this source.
    const char* names[8] = {"\xD1\xA7\xBA\xC5",
                            "\xD0\xD5\xC3\xFB",
                            "\xD0\xD4\xB1\xF0",
                            "\xD6\xB8\xB1\xEA\xB7\xD6\xCA\xFD\xD2\xBB",
                            "\xD6\xB8\xB1\xEA\xB7\xD6\xCA\xFD\xB6\xFE",
                            "\xD6\xB8\xB1\xEA\xB7\xD6\xCA\xFD\xC8\xFD",
                            "\xD7\xDC\xB7\xD6",
                            "\xB0\xE0\xBC\xB6"};
    // 692 is a 116-byte header plus eight descriptors of 72 bytes. The zero fill also supplies the
    // record count at offset 16 and the end of each field name.
    std::vector<uint8_t> b(692, 0);
    // Stores the low byte first whatever the host's own byte order, so the expected image is the
    // same everywhere.
    auto le = [&](std::size_t at, uint32_t v) {
        b[at] = v & 0xff;
        b[at + 1] = (v >> 8) & 0xff;
        b[at + 2] = (v >> 16) & 0xff;
        b[at + 3] = (v >> 24) & 0xff;
    };
    std::memcpy(b.data(), "WEDB", 4);
    le(4, 0x00010000);
    std::memcpy(b.data() + 8, created, 8);
    le(20, next);
    le(24, recLen);
    le(112, 8);
    // Field data starts at 4 because the first four bytes of a record belong to its number.
    uint32_t offset = 4;
    for (int i = 0; i < 8; ++i) {
        // Within a descriptor the name has bytes 0 to 19, then come type, offset and width. The
        // name must be shorter than 20 bytes so that a zero still ends it.
        const std::size_t d = 116 + 72 * i;
        std::memcpy(b.data() + d, names[i], std::strlen(names[i]));
        const bool text = types[i] == 'T';
        le(d + 20, text ? 10 : 3);
        le(d + 24, offset);
        // An integer has width 0 here although it takes four bytes in the record; only text states
        // its width.
        le(d + 28, text ? 20 : 0);
        // The running sum ends at the record length: for "TTTIIIIT" it is 4 + 4 * 20 + 4 * 4 =
        // 100, the value passed for the ranked table.
        offset += text ? 20 : 4;
    }
    return b;
}

TEST(Tables, EmptyImagesAreExactBytes) {
    const uint8_t xinxi[8] = {0xcb, 0x0e, 0x53, 0xd7, 0xd4, 0xb3, 0xe5, 0x40};
    const uint8_t banji[8] = {0x98, 0xd0, 0x5e, 0x82, 0xd4, 0xb3, 0xe5, 0x40};
    const uint8_t fenban[8] = {0x7c, 0xfe, 0x2b, 0x84, 0xd4, 0xb3, 0xe5, 0x40};
    EXPECT_EQ(emptyTableImage(TableKind::Roster), expectedImage(xinxi, 2201, 164, "TTTTTTTT"));
    EXPECT_EQ(emptyTableImage(TableKind::Ranked), expectedImage(banji, 3001, 100, "TTTIIIIT"));
    EXPECT_EQ(emptyTableImage(TableKind::Division), expectedImage(fenban, 4201, 84, "TTTIIIII"));
    // Bytes 8 to 15 of the header hold a double; memcpy reads it without breaking alignment or
    // aliasing rules.
    double created;
    std::memcpy(&created, xinxi, 8);
    EXPECT_NEAR(created, 44446.651284722, 1e-8);
}

TEST(Tables, EmptyImagesOpenAsEightFieldTables) {
    for (auto kind : {TableKind::Roster, TableKind::Ranked, TableKind::Division}) {
        auto t = Table::fromBytes(emptyTableImage(kind));
        ASSERT_TRUE(t);
        EXPECT_EQ(t->fieldCount(), 8);
        EXPECT_EQ(t->recordCount(), 0);
        EXPECT_TRUE(t->pastLast());
        EXPECT_EQ(t->fieldName(8), "\xB0\xE0\xBC\xB6");  // 班级
    }
    auto division = Table::fromBytes(emptyTableImage(TableKind::Division));
    // The first append takes the header's next number, 4201, and moves that number on by one, so
    // after two appends it stands at 4203.
    division->appendBlankRecord();
    EXPECT_EQ(division->recordNumber(), 4201);
    division->appendBlankRecord();
    EXPECT_EQ(division->recordNumber(), 4202);
    EXPECT_EQ(division->nextRecordNumber(), 4203);
    EXPECT_EQ(division->bytes().size(), 692u + 2 * 84);
}

TEST(Tables, ValueConversionsOnWrite) {
    auto t = Table::fromBytes(emptyTableImage(TableKind::Ranked));
    // A fresh table has no record, so the cursor is already past the last one and a write has
    // nowhere to go.
    EXPECT_FALSE(t->writeText(1, "x")) << "no current record yet";
    t->appendBlankRecord();
    std::string eleven;
    // Eleven two-byte characters make 22 bytes, two more than a text field holds, so ten
    // characters remain.
    for (int i = 0; i < 11; ++i) eleven += "\xC0\xEE";
    ASSERT_TRUE(t->writeText("\xD0\xD5\xC3\xFB", eleven));  // 姓名
    EXPECT_EQ(t->readText(2), eleven.substr(0, 20));
    ASSERT_TRUE(t->writeText(1, "123456789012345678901"));
    EXPECT_EQ(t->readText(1), "12345678901234567890");
    ASSERT_TRUE(t->writeText(3, "A" + eleven));  // never half a character
    // After the one-byte "A" nine whole characters fit, 1 + 18 = 19 bytes; the 20th byte would be
    // the first half of the tenth.
    EXPECT_EQ(t->readText(3), ("A" + eleven).substr(0, 19));
    // Integers: a real is truncated toward zero.
    const std::pair<double, int32_t> reals[] = {
        {89.5, 89}, {89.99, 89}, {-0.5, 0}, {-2.5, -2}, {-3.7, -3}};
    for (auto [in, out] : reals) {
        ASSERT_TRUE(t->writeNumber(4, in));
        EXPECT_EQ(t->readInt(4), out) << in;
        // An integer field can be read as text and gives its decimal digits, but the reverse write
        // below is refused.
        EXPECT_EQ(t->readText(4), std::to_string(out));
    }
    // A value of the other kind stores nothing and reports it.
    EXPECT_FALSE(t->writeText(5, "85"));
    EXPECT_FALSE(t->writeNumber(1, 7));
    EXPECT_FALSE(t->writeText("no such field", "x"));
    // The refused text left the zero of the blank record untouched.
    EXPECT_EQ(t->readInt(5), 0);
    // Past the last record reads give empty text or 0.
    t->goNext();
    EXPECT_TRUE(t->pastLast());
    EXPECT_EQ(t->readText(1), "");
    EXPECT_EQ(t->readInt(4), 0);
}

// Class 1 is held by positions 0, 2 and 4 with the values 10, 30 and 50, hence a count of 3 and an
// average of 30.
TEST(Tables, CursorFindAverageCount) {
    auto t = Table::fromBytes(emptyTableImage(TableKind::Division));
    const int32_t classes[] = {1, 2, 1, 3, 1};
    for (int i = 0; i < 5; ++i) {
        t->appendBlankRecord();
        t->writeInt(8, classes[i]);
        t->writeInt(4, 10 * (i + 1));
    }
    auto inClass1 = [](const Table& r) { return r.readInt(8) == 1; };
    t->goFirst();
    ASSERT_TRUE(t->find(inClass1));
    EXPECT_EQ(t->position(), 0);  // the current record is included
    // Because find starts at the current record, the cursor must step on first or the same match
    // would be found again.
    t->goNext();
    ASSERT_TRUE(t->find(inClass1));
    EXPECT_EQ(t->position(), 2);
    t->goNext();
    ASSERT_TRUE(t->find(inClass1));
    EXPECT_EQ(t->position(), 4);
    t->goFirst();
    t->goNext();
    EXPECT_FALSE(t->find([](const Table& r) { return r.readInt(8) == 9; }));
    EXPECT_EQ(t->position(), 1) << "no match leaves the position";
    EXPECT_DOUBLE_EQ(t->average([](const Table& r) { return r.readInt(4); }, inClass1), 30.0);
    EXPECT_EQ(t->count(inClass1), 3);
    EXPECT_EQ(t->position(), 1) << "average and count keep the position";
    // With no matching record the average is 0, not the NaN that dividing zero by zero would give.
    EXPECT_EQ(t->average([](const Table&) { return 1.0; }, [](const Table&) { return false; }), 0);
    ASSERT_TRUE(t->removeAllRecords());
    EXPECT_EQ(t->recordCount(), 0);
    t->appendBlankRecord();
    // Five appends used 4201 to 4205. Removal does not reset the counter, so a number is not given
    // out twice.
    EXPECT_EQ(t->recordNumber(), 4206) << "the next record number survives removal";
}

// Every damaged variant of a valid table is refused.
TEST(Tables, DamagedFilesDoNotOpen) {
    // Two records make the good file 692 + 2 * 84 = 860 bytes, which gives the count and size
    // cases something to contradict.
    std::vector<uint8_t> good = emptyTableImage(TableKind::Division);
    {
        auto t = Table::fromBytes(good);
        t->appendBlankRecord();
        t->appendBlankRecord();
        good.assign(t->bytes().begin(), t->bytes().end());
    }
    // The unchanged bytes must open, otherwise the refusals below would prove nothing about the
    // damage.
    ASSERT_TRUE(Table::fromBytes(good));
    // Returns a copy with one 32-bit value replaced, low byte first, so each case differs from the
    // good file in a single place.
    auto with = [&](std::size_t at, uint32_t v) {
        auto b = good;
        for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
        return b;
    };
    // Offsets follow the layout in expectedImage. For example, the eighth field moved to 82 would
    // end at 86, beyond the 84-byte record, and the second moved to 10 would lie inside the first,
    // which covers 4 to 23.
    const std::pair<const char*, std::vector<uint8_t>> bad[] = {
        {"empty", {}},
        {"header cut", std::vector<uint8_t>(good.begin(), good.begin() + 100)},
        {"descriptors cut", std::vector<uint8_t>(good.begin(), good.begin() + 400)},
        {"last record cut", std::vector<uint8_t>(good.begin(), good.end() - 1)},
        {"extra byte",
         [&] {
             auto b = good;
             b.push_back(0);
             return b;
         }()},
        {"magic", with(0, 0x42444558)},
        {"version", with(4, 0x00020000)},
        {"record count too high", with(16, 3)},
        {"record count huge", with(16, 0xFFFFFFFF)},
        {"record length zero", with(24, 0)},
        {"record length off", with(24, 85)},
        {"no fields", with(112, 0)},
        {"too many fields", with(112, 0x10000000)},
        {"field type", with(116 + 20, 7)},
        {"text width zero", with(116 + 28, 0)},
        {"integer with width", with(116 + 72 * 3 + 28, 4)},
        {"field past record", with(116 + 72 * 7 + 24, 82)},
        {"fields overlap", with(116 + 72 * 1 + 24, 10)},
        {"field over record number", with(116 + 24, 0)},
        {"name without end",
         [&] {
             auto b = good;
             std::memset(b.data() + 116, 'A', 20);
             return b;
         }()},
    };
    for (const auto& [what, bytes] : bad) EXPECT_FALSE(Table::fromBytes(bytes)) << what;
}

// A store can hold several tables open, with the last one opened as the current one. Closing acts
// on the current table alone and leaves none current, even while others stay open.
TEST(TableStore, OpenCloseAndTheCurrentTable) {
    TempDir dir;
    const auto roster = dir / "xinxi.edb";
    const auto division = dir / "fenban.edb";
    qv::platform::writeWholeFile(roster, emptyTableImage(TableKind::Roster));
    qv::platform::writeWholeFile(division, emptyTableImage(TableKind::Division));

    TableStore store;
    EXPECT_EQ(store.current(), nullptr);
    EXPECT_FALSE(store.close());
    EXPECT_FALSE(store.open(dir / "missing.edb"));
    ASSERT_TRUE(store.open(roster));
    Table* first = store.current();
    ASSERT_TRUE(first);
    first->appendBlankRecord();
    first->writeText(1, "001");
    // The same path again, in other letter case too, fails and keeps the current table.
#ifdef _WIN32
    EXPECT_FALSE(store.open(dir / "XINXI.EDB"));
#endif
    EXPECT_FALSE(store.open(roster));
    EXPECT_EQ(store.current(), first);
    ASSERT_TRUE(store.open(division));
    EXPECT_NE(store.current(), first);
    EXPECT_TRUE(store.close());
    EXPECT_EQ(store.current(), nullptr);
    // The roster is still open: opening it fails until it is closed.
    EXPECT_FALSE(store.open(roster));
    EXPECT_EQ(store.current(), nullptr);

    // A changed table is written back when closed.
    TableStore other;
    // A second store does not share the first one's list of open tables, so it can open the roster
    // and see what is really on disk: the record appended above exists only in memory.
    ASSERT_TRUE(other.open(roster));
    EXPECT_EQ(other.current()->recordCount(), 0) << "nothing written before close";
    other.close();
}

TEST(TableStore, CaseInsensitivePathsCountAsTheSameTable) {
    TempDir dir;
    qv::platform::writeWholeFile(dir / "xinxi.edb", emptyTableImage(TableKind::Roster));
    // On a case-sensitive file system this is a second, valid file, so the refusal below comes
    // from comparing the names and not from a missing file.
    qv::platform::writeWholeFile(dir / "XINXI.EDB", emptyTableImage(TableKind::Roster));
    TableStore store;
    ASSERT_TRUE(store.open(dir / "xinxi.edb"));
    EXPECT_FALSE(store.open(dir / "XINXI.EDB"));
}

TEST(TableStore, ChangesReachTheFileAtClose) {
    TempDir dir;
    const auto path = dir / "banji.edb";
    qv::platform::writeWholeFile(path, emptyTableImage(TableKind::Ranked));
    {
        TableStore store;
        ASSERT_TRUE(store.open(path));
        store.current()->appendBlankRecord();
        store.current()->writeText(2, "\xD5\xC5\xC8\xFD");
        store.current()->writeNumber(6, 85.7);
        ASSERT_TRUE(store.close());
    }
    // A new store has to read the file again, so the values below come from disk and not from the
    // table that was changed.
    TableStore store;
    ASSERT_TRUE(store.open(path));
    Table& t = *store.current();
    ASSERT_EQ(t.recordCount(), 1);
    t.goFirst();
    EXPECT_EQ(t.readText(2), "\xD5\xC5\xC8\xFD");
    // 85.7 was cut to 85 when it was written to the integer field, before the save.
    EXPECT_EQ(t.readInt(6), 85);
    EXPECT_EQ(t.recordNumber(), 3001);
}

TEST(TableStore, AFailedWriteReportsAndKeepsTheFile) {
    TempDir dir;
    const auto path = dir / "fenban.edb";
    qv::platform::writeWholeFile(path, emptyTableImage(TableKind::Division));
    TableStore store;
    ASSERT_TRUE(store.open(path));
    store.current()->appendBlankRecord();
    // A folder where the temporary file would go makes the write fail, even for root.
    std::filesystem::create_directory(dir / "fenban.edb.quorvel-tmp");
    // The inner folder keeps the outer one from being empty, so a plain remove cannot clear it out
    // of the way.
    std::filesystem::create_directory(dir / "fenban.edb.quorvel-tmp" / "x");
    EXPECT_FALSE(store.close());
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(qv::platform::readWholeFile(path, bytes));
    // The table file is still the empty image byte for byte; the appended record did not reach it
    // even in part.
    EXPECT_EQ(bytes, emptyTableImage(TableKind::Division));
}

}  // namespace
