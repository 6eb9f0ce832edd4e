// The compound file container: what the writer stores the reader finds again, and broken
// sector structures are reported instead of followed.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "xls/compound.h"

using namespace qv::xls;

namespace {

std::vector<uint8_t> pattern(size_t size, uint8_t seed) {
    std::vector<uint8_t> v(size);
    // The term i >> 9 makes neighbouring sectors differ. Without it each 512-byte block would be
    // the same, since 31 * 512 is a multiple of 256, and sectors read in the wrong order would go
    // unnoticed.
    for (size_t i = 0; i < size; ++i) v[i] = uint8_t(i * 31 + seed + (i >> 9));
    return v;
}

// Numbers in a compound file are little-endian; get32() and set32() take them apart byte by byte,
// so the host's byte order and alignment do not matter.
uint32_t get32(const std::vector<uint8_t>& b, size_t at) {
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 |
           uint32_t(b[at + 3]) << 24;
}
void set32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(v >> (8 * i));
}
size_t sectorAt(uint32_t sector) {
    // The header fills the first 512 bytes, so sector 0 starts at 512 and sector 3 at 2048.
    return size_t(sector + 1) * 512;
}
// Position of the FAT entry of `sector` (the writer's FAT sectors are listed in the header).
size_t fatEntry(const std::vector<uint8_t>& file, uint32_t sector) {
    // A FAT sector holds 128 entries of four bytes, and the header lists the FAT sectors from 0x4C
    // on. Sector 130 has entry 2 of the second FAT sector, which is byte 8 of the sector named at
    // 0x50. This works for the 109 FAT sectors listed in the header, not for those behind them.
    return sectorAt(get32(file, 0x4C + 4 * (sector / 128))) + 4 * (sector % 128);
}
// Start sector of directory entry `index`.
size_t dirEntry(const std::vector<uint8_t>& file, uint32_t index) {
    // The result is a byte position in the file, to which the offset of a field is added: 0x74 for
    // the start sector, 0x78 for the size. Entries are 128 bytes, four to a sector, and the
    // directory's sectors are taken to be consecutive, as they are in these small files. Entry 0
    // is the root, so the first stream is entry 1.
    return sectorAt(get32(file, 0x30) + index / 4) + (index % 4) * 128;
}

}  // namespace

TEST(XlsCompound, StreamsOfEverySizeComeBack) {
    // Sizes around the mini sector (64), the sector (512) and the mini stream cutoff (4096).
    const std::vector<size_t> sizes{0, 1, 63, 64, 65, 511, 512, 4095, 4096, 4097, 70000};
    std::vector<cfb::Stream> streams;
    // Each stream gets its own name, Sa to Sk, and its own seed, so content returned for the wrong
    // name would show.
    for (size_t i = 0; i < sizes.size(); ++i)
        streams.push_back(
            {u"S" + std::u16string(1, char16_t(u'a' + i)), pattern(sizes[i], uint8_t(i))});
    const auto file = cfb::write(streams);
    EXPECT_EQ(file.size() % 512, 0u);
    auto reader = cfb::Reader::open(file);
    ASSERT_EQ(reader.error(), cfb::Error::None);
    for (const auto& s : streams) {
        const auto got = reader.readRootStream(s.name);
        ASSERT_TRUE(got) << s.data.size();
        EXPECT_EQ(*got, s.data) << s.data.size();
    }
    // A name that is not there gives no stream, but it is no damage: the reader's error stays
    // None.
    EXPECT_FALSE(reader.readRootStream(u"Missing"));
    EXPECT_EQ(reader.error(), cfb::Error::None);
    EXPECT_EQ(cfb::write(streams), file) << "same input, same bytes";
}

TEST(XlsCompound, NamesCompareIgnoringAsciiCase) {
    const auto file = cfb::write({{u"Workbook", pattern(5000, 1)}});
    auto reader = cfb::Reader::open(file);
    EXPECT_TRUE(reader.readRootStream(u"WORKBOOK"));
    EXPECT_TRUE(reader.readRootStream(u"workbook"));
    EXPECT_FALSE(reader.readRootStream(u"Workbook2"));
}

TEST(XlsCompound, LargeStreamNeedsFatSectorsBeyondTheHeader) {
    // 109 FAT sectors map about 7 MB; past that the FAT sector list goes on in DIFAT sectors.
    const auto big = pattern(9u << 20, 7);
    const auto file = cfb::write({{u"Big", big}, {u"Small", pattern(100, 3)}});
    // 0x2C holds the number of FAT sectors and 0x48 that of the DIFAT sectors. 9 MiB are 18,432
    // sectors, which need at least 144 FAT sectors. The two asserts make sure the file really
    // takes the path under test.
    ASSERT_GT(get32(file, 0x2C), 109u);
    ASSERT_GT(get32(file, 0x48), 0u);
    auto reader = cfb::Reader::open(file);
    ASSERT_EQ(reader.error(), cfb::Error::None);
    EXPECT_EQ(*reader.readRootStream(u"Big"), big);
    EXPECT_EQ(*reader.readRootStream(u"Small"), pattern(100, 3));
}

TEST(XlsCompound, OneStreamBuiltInItsOwnBufferGivesTheSameBytes) {
    // Around the mini stream cutoff, a sector, and past the 109 FAT sectors of the header.
    for (const size_t size : {size_t(0), size_t(100), size_t(4095), size_t(4096), size_t(4097),
                              size_t(70000), size_t(9u << 20)}) {
        const auto data = pattern(size, 5);
        std::vector<uint8_t> frame;
        // The capacity is reserved before the buffer is filled, so that writeSingle() can add what
        // follows the stream without moving it to a new allocation.
        frame.reserve(cfb::singleFrameCapacity(size));
        frame.assign(cfb::kSingleStreamLead, 0xEE);  // whatever stands in the lead is replaced
        frame.insert(frame.end(), data.begin(), data.end());
        // Remembered before the vector is moved from: an equal address afterwards shows that the
        // file was built around the data.
        const uint8_t* buffer = frame.data();
        const auto file = cfb::writeSingle(u"Workbook", std::move(frame));
        EXPECT_EQ(file, cfb::write({{u"Workbook", data}})) << size;
        // A smaller stream goes into the mini stream and not into sectors of its own, so nothing
        // is claimed about its buffer.
        if (size >= 4096) {
            EXPECT_EQ(file.data(), buffer) << size << ": the stream was copied";
        }
    }
}

TEST(XlsCompound, BrokenStructuresAreReported) {
    // Stream "A" is regular (sectors), stream "B" lives in the mini stream.
    const auto good = cfb::write({{u"A", pattern(6000, 1)}, {u"B", pattern(300, 2)}});
    struct Case {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> damage;
        cfb::Error open;    // from open()
        bool readA, readB;  // whether the streams still read (when open succeeds)
    };
    const std::vector<Case> cases{
        {"not a container", [](auto& f) { f[0] = 'P'; }, cfb::Error::NotCompoundFile, false, false},
        {"shorter than a header", [](auto& f) { f.resize(100); }, cfb::Error::NotCompoundFile,
         false, false},
        {"wrong byte order mark", [](auto& f) { f[0x1C] = 0xFF; }, cfb::Error::Damaged, false,
         false},
        {"sector size 2^20", [](auto& f) { f[0x1E] = 20; }, cfb::Error::Damaged, false, false},
        {"FAT count past the file", [](auto& f) { set32(f, 0x2C, 100000); }, cfb::Error::Damaged,
         false, false},
        {"FAT sector out of the file", [](auto& f) { set32(f, 0x4C, 0xFFFFFF00); },
         cfb::Error::Damaged, false, false},
        {"directory start out of the file", [](auto& f) { set32(f, 0x30, 5000); },
         cfb::Error::Damaged, false, false},
        {"directory chain loops",
         [](auto& f) { set32(f, fatEntry(f, get32(f, 0x30)), get32(f, 0x30)); },
         cfb::Error::Damaged, false, false},
        {"stream chain loops",
         [](auto& f) {
             const uint32_t a = get32(f, dirEntry(f, 1) + 0x74);
             // The chain now runs a, a + 1, a, and so on. A reader that followed it without
             // counting would not come to an end.
             set32(f, fatEntry(f, a + 1), a);
         },
         cfb::Error::None, false, true},
        {"stream chain leaves the file",
         [](auto& f) {
             const uint32_t a = get32(f, dirEntry(f, 1) + 0x74);
             // The sector number is far past the end of this small file, so the reader has to
             // check it before turning it into a position.
             set32(f, fatEntry(f, a), 0x00FFFFFF);
         },
         cfb::Error::None, false, true},
        {"stream chain ends early",
         [](auto& f) {
             const uint32_t a = get32(f, dirEntry(f, 1) + 0x74);
             // 0xFFFFFFFE marks the end of a chain. Three sectors hold 1536 bytes while the
             // directory still says 6000, so the stream must be refused and not returned short.
             set32(f, fatEntry(f, a + 2), 0xFFFFFFFE);
         },
         cfb::Error::None, false, true},
        {"stream larger than the file",
         [](auto& f) { set32(f, dirEntry(f, 1) + 0x78, 0x7FFFFFFF); }, cfb::Error::None, false,
         true},
        {"mini chain loops",
         [](auto& f) {
             // 0x3C in the header names the first sector of the mini FAT. B is the one small
             // stream, in mini sectors 0 to 4; pointing entry 2 at 0 makes its chain run 0, 1, 2,
             // 0.
             const size_t miniFat = sectorAt(get32(f, 0x3C));
             set32(f, miniFat + 4 * 2, 0);
         },
         cfb::Error::None, true, false},
        {"mini stream start past it", [](auto& f) { set32(f, dirEntry(f, 2) + 0x74, 4000); },
         cfb::Error::None, true, false},
        {"sibling links loop back",
         [](auto& f) {
             // "B" is the tree's root with "A" on its left; A now links to itself and to B.
             set32(f, dirEntry(f, 1) + 0x44, 1);
             // 0x44 and 0x48 are the left and right sibling links. Both streams must still be
             // found, so walking the tree has to stop at entries it has already seen.
             set32(f, dirEntry(f, 1) + 0x48, 2);
         },
         cfb::Error::None, true, true},
        {"cut in the middle", [](auto& f) { f.resize(f.size() / 2); }, cfb::Error::Damaged, false,
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Damage is done to a copy, so that each case starts from the intact file.
        auto file = good;
        c.damage(file);
        auto reader = cfb::Reader::open(file);
        EXPECT_EQ(reader.error(), c.open);
        if (c.open != cfb::Error::None) continue;
        auto a = reader.readRootStream(u"A");
        EXPECT_EQ(bool(a), c.readA);
        if (a) {
            EXPECT_EQ(*a, pattern(6000, 1));
        }
        // B gets a reader of its own, so that it is judged without anything the failed read of A
        // may have left behind.
        auto reader2 = cfb::Reader::open(file);
        auto b = reader2.readRootStream(u"B");
        EXPECT_EQ(bool(b), c.readB);
        if (b) {
            EXPECT_EQ(*b, pattern(300, 2));
        }
    }
}

TEST(XlsCompound, AStreamInOnePieceIsReadInPlaceAndAScatteredOneCopied) {
    const auto stream = pattern(6000, 1);
    const auto good = cfb::write({{u"A", stream}, {u"B", pattern(300, 2)}});
    const auto inside = [](std::span<const uint8_t> view, const std::vector<uint8_t>& buffer) {
        return view.data() >= buffer.data() &&
               view.data() + view.size() <= buffer.data() + buffer.size();
    };
    {
        auto reader = cfb::Reader::open(good);
        std::vector<uint8_t> storage;
        const auto view = reader.rootStreamBytes(u"A", storage);
        ASSERT_TRUE(view);
        EXPECT_TRUE(std::equal(view->begin(), view->end(), stream.begin(), stream.end()));
        EXPECT_TRUE(inside(*view, good)) << "consecutive sectors are a view of the file";
        // The small stream is checked for its content alone; whether it is a view or a copy is
        // left open here.
        const auto mini = reader.rootStreamBytes(u"B", storage);
        ASSERT_TRUE(mini);
        EXPECT_EQ(std::vector<uint8_t>(mini->begin(), mini->end()), pattern(300, 2));
    }
    // The stream's second and third sectors change places in the file and in the chain: the
    // content stays the same, but it is no longer one piece.
    auto scattered = good;
    // Start sector of A. Its 12 sectors are consecutive, so a + 1 to a + 3 belong to it as well.
    const uint32_t a = get32(scattered, dirEntry(scattered, 1) + 0x74);
    std::swap_ranges(scattered.begin() + sectorAt(a + 1), scattered.begin() + sectorAt(a + 2),
                     scattered.begin() + sectorAt(a + 2));
    // The chain becomes a, a + 2, a + 1, a + 3, matching the swapped sectors. Content and chain
    // have to change together, or the stream would read back in the wrong order.
    set32(scattered, fatEntry(scattered, a), a + 2);
    set32(scattered, fatEntry(scattered, a + 2), a + 1);
    set32(scattered, fatEntry(scattered, a + 1), a + 3);
    auto reader = cfb::Reader::open(scattered);
    ASSERT_EQ(reader.error(), cfb::Error::None);
    std::vector<uint8_t> storage;
    const auto view = reader.rootStreamBytes(u"A", storage);
    ASSERT_TRUE(view);
    EXPECT_TRUE(std::equal(view->begin(), view->end(), stream.begin(), stream.end()));
    EXPECT_FALSE(inside(*view, scattered));
    // The copied bytes live in the caller's storage, so the view is good for as long as that
    // vector is neither changed nor destroyed.
    EXPECT_EQ(view->data(), storage.data());
    EXPECT_EQ(*cfb::Reader::open(scattered).readRootStream(u"A"), stream);
}
