/*
 * Parses a compound file into tables and copies or views single streams out of it, and in the
 * other direction lays streams out as a new container. Reading starts in Reader::open, which fills
 * the FAT, MiniFAT and directory that later lookups share; a lookup finds the directory entry by
 * name, then follows its chain through the regular sectors or the mini stream, depending on its
 * size. Writing goes through build, which fixes the sector counts first, then hands out
 * consecutive sectors, and fills in the bytes last. Both directions share the marker constants and
 * the ASCII case folding of names.
 */
#include "xls/compound.h"

#include <algorithm>
#include <cstring>
#include <functional>

namespace qv::xls::cfb {
namespace {

constexpr uint8_t kSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
// These marks are larger than any sector number in use, so a plain range check on a chain link
// also catches them.
constexpr uint32_t kEndOfChain = 0xFFFFFFFE;
constexpr uint32_t kFreeSect = 0xFFFFFFFF;
constexpr uint32_t kFatSect = 0xFFFFFFFD;
constexpr uint32_t kDifSect = 0xFFFFFFFC;
constexpr uint32_t kNoStream = 0xFFFFFFFF;
// The header's list of FAT sectors starts at 0x4C, and 109 entries of 4 bytes end exactly at byte
// 512.
constexpr uint32_t kHeaderDifat = 109;
constexpr uint32_t kMiniSectorSize = 64;
constexpr uint8_t kTypeStream = 2, kTypeRoot = 5;

// Puts the value together byte by byte, low byte first, so neither alignment nor the host's byte
// order matters. The caller makes sure the bytes exist.
uint16_t u16(const uint8_t* p) {
    return uint16_t(p[0] | p[1] << 8);
}
uint32_t u32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// Folds a to z and leaves other letters as they are. Lookup and the writer's sort order both rest
// on it.
char16_t upper(char16_t c) {
    return c >= u'a' && c <= u'z' ? char16_t(c - 32) : c;
}

bool sameName(std::u16string_view a, std::u16string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (upper(a[i]) != upper(b[i])) return false;
    return true;
}

}  // namespace

// Sector 0 comes after the header, which takes up one sector's room: with 512-byte sectors, sector
// 3 starts at byte 2,048. The last sector of a file may come back shorter than sectorSize_, so
// callers that parse a whole sector check the length themselves.
bool Reader::sector(uint32_t index, std::span<const uint8_t>& out) const {
    if (index >= sectorCount_) return false;
    const uint64_t offset = (uint64_t(index) + 1) * sectorSize_;
    if (offset >= file_.size()) return false;
    out = file_.subspan(size_t(offset),
                        size_t(std::min<uint64_t>(sectorSize_, file_.size() - offset)));
    return true;
}

// Follows `fat` from `start` until the end-of-chain mark or until `maxSectors` sectors are
// collected. Fails on a sector number out of range, a free or special mark inside the chain,
// or a sector met twice (a loop).
bool Reader::chain(const std::vector<uint32_t>& fat, uint32_t start, size_t maxSectors,
                   std::vector<uint32_t>& out) const {
    // Reaching maxSectors counts as success and the next link is not looked at, so callers that
    // need an exact length compare out.size() afterwards. A start of kEndOfChain gives an empty
    // list and true.
    out.clear();
    std::vector<bool> seen(fat.size(), false);
    uint32_t cur = start;
    while (cur != kEndOfChain && out.size() < maxSectors) {
        // The range test comes first because it guards the index into seen, and it also rejects
        // the free and special marks.
        if (cur >= fat.size() || seen[cur]) return false;
        seen[cur] = true;
        out.push_back(cur);
        cur = fat[cur];
    }
    return true;
}

// An empty stream succeeds whatever its start is. The size is held to the file's size before
// anything is reserved, so a damaged directory entry cannot ask for a huge buffer.
bool Reader::readRegular(uint32_t start, uint64_t size, std::vector<uint8_t>& out) const {
    out.clear();
    if (size == 0) return true;
    if (size > file_.size()) return false;
    // Rounds up: 1,000 bytes in 512-byte sectors need 2.
    const size_t needed = size_t((size + sectorSize_ - 1) / sectorSize_);
    std::vector<uint32_t> sectors;
    if (!chain(fat_, start, needed, sectors) || sectors.size() != needed) return false;
    out.reserve(size_t(size));
    for (uint32_t s : sectors) {
        std::span<const uint8_t> bytes;
        if (!sector(s, bytes)) return false;
        const size_t take = std::min<size_t>(bytes.size(), size_t(size - out.size()));
        out.insert(out.end(), bytes.begin(), bytes.begin() + take);
        if (out.size() < size && bytes.size() < sectorSize_) return false;  // cut-off last sector
    }
    return out.size() == size;
}

// Mini sectors are 64-byte pieces of one regular stream that the root entry describes. That stream
// is loaded on the first call and kept in miniStream_, which is why this method is not const.
bool Reader::readMini(uint32_t start, uint64_t size, std::vector<uint8_t>& out) {
    out.clear();
    if (size == 0) return true;
    if (!miniLoaded_) {
        const Entry& root = entries_[0];
        if (!readRegular(root.start, root.size, miniStream_)) return false;
        miniLoaded_ = true;
    }
    const size_t miniSectors =
        miniStream_.size() / kMiniSectorSize + (miniStream_.size() % kMiniSectorSize ? 1 : 0);
    // The trim also makes chain refuse numbers past the mini stream, so the subtraction of offset
    // from its size below cannot wrap around.
    if (miniFat_.size() > miniSectors)
        miniFat_.resize(miniSectors);  // entries past the stream are useless
    const size_t needed = size_t((size + kMiniSectorSize - 1) / kMiniSectorSize);
    if (needed > miniSectors) return false;
    std::vector<uint32_t> sectors;
    if (!chain(miniFat_, start, needed, sectors) || sectors.size() != needed) return false;
    out.reserve(size_t(size));
    for (uint32_t s : sectors) {
        const size_t offset = size_t(s) * kMiniSectorSize;
        const size_t take = std::min<size_t>(
            {kMiniSectorSize, miniStream_.size() - offset, size_t(size - out.size())});
        out.insert(out.end(), miniStream_.begin() + offset, miniStream_.begin() + offset + take);
    }
    // The last mini sector may be cut short; if the stream needed the bytes it lacks, the total
    // falls short here.
    return out.size() == size;
}

Reader Reader::open(std::span<const uint8_t> file) {
    Reader r;
    r.file_ = file;
    if (file.size() < 512 || std::memcmp(file.data(), kSignature, 8) != 0) {
        r.error_ = Error::NotCompoundFile;
        return r;
    }
    // Clears the entries as well, so a half-read directory is not left behind with the error.
    auto damaged = [&r]() -> Reader& {
        r.error_ = Error::Damaged;
        r.entries_.clear();
        return r;
    };
    const uint8_t* h = file.data();
    const uint16_t major = u16(h + 0x1A);
    const uint16_t shift = u16(h + 0x1E);
    // The mini sector shift must be 6, since 1 << 6 is the 64 bytes of kMiniSectorSize that
    // readMini counts in.
    if (u16(h + 0x1C) != 0xFFFE || (major != 3 && major != 4) || (shift != 9 && shift != 12) ||
        u16(h + 0x20) != 6)
        return damaged();
    r.sectorSize_ = 1u << shift;
    // The header's sector is taken off and a cut-off last one counts: a file of 1,300 bytes with
    // 512-byte sectors gives 3 - 1 = 2.
    r.sectorCount_ = uint32_t((file.size() + r.sectorSize_ - 1) / r.sectorSize_ - 1);
    const uint32_t perSector = r.sectorSize_ / 4;
    const uint32_t numFat = u32(h + 0x2C);
    const uint32_t firstDir = u32(h + 0x30);
    r.miniCutoff_ = u32(h + 0x38);
    const uint32_t firstMiniFat = u32(h + 0x3C);
    const uint32_t firstDifat = u32(h + 0x44);
    const uint32_t numDifat = u32(h + 0x48);
    // These bounds keep the reserves and loops below in proportion to the file's real size.
    if (numFat == 0 || numFat > r.sectorCount_ || numDifat > r.sectorCount_) return damaged();

    // FAT sector numbers: the first 109 in the header, the rest in the DIFAT chain.
    std::vector<uint32_t> fatSectors;
    fatSectors.reserve(numFat);
    for (uint32_t i = 0; i < kHeaderDifat && fatSectors.size() < numFat; ++i)
        fatSectors.push_back(u32(h + 0x4C + 4 * i));
    std::vector<bool> seenDifat(r.sectorCount_, false);
    uint32_t difat = firstDifat;
    // The loop ends by count, not by the end mark. A DIFAT chain that ends too early puts the mark
    // into difat, which then fails the range check.
    while (fatSectors.size() < numFat) {
        std::span<const uint8_t> bytes;
        if (difat >= r.sectorCount_ || seenDifat[difat] || !r.sector(difat, bytes) ||
            bytes.size() != r.sectorSize_)
            return damaged();
        seenDifat[difat] = true;
        for (uint32_t i = 0; i + 1 < perSector && fatSectors.size() < numFat; ++i)
            fatSectors.push_back(u32(bytes.data() + 4 * i));
        // The last slot of a DIFAT sector links to the next one, so a 512-byte sector holds 127
        // FAT sector numbers, not 128.
        difat = u32(bytes.data() + 4 * (perSector - 1));
    }
    r.fat_.reserve(size_t(numFat) * perSector);
    for (uint32_t s : fatSectors) {
        std::span<const uint8_t> bytes;
        if (!r.sector(s, bytes) || bytes.size() != r.sectorSize_) return damaged();
        for (uint32_t i = 0; i < perSector; ++i) r.fat_.push_back(u32(bytes.data() + 4 * i));
    }
    // Entries for sectors past the end of the file can never be followed.
    if (r.fat_.size() > r.sectorCount_) r.fat_.resize(r.sectorCount_);

    std::vector<uint32_t> dirSectors;
    if (!r.chain(r.fat_, firstDir, r.sectorCount_, dirSectors) || dirSectors.empty())
        return damaged();
    for (uint32_t s : dirSectors) {
        std::span<const uint8_t> bytes;
        if (!r.sector(s, bytes) || bytes.size() != r.sectorSize_) return damaged();
        // Unused slots are kept too, because left, right and child are positions in this list.
        for (size_t off = 0; off + 128 <= bytes.size(); off += 128) {
            const uint8_t* e = bytes.data() + off;
            Entry entry;
            // The length counts bytes and includes the closing zero: 10 bytes are 4 characters. An
            // impossible length leaves the name empty.
            const uint16_t nameBytes = u16(e + 0x40);
            if (nameBytes >= 2 && nameBytes <= 64 && nameBytes % 2 == 0)
                for (size_t i = 0; i + 1 < nameBytes / 2u; ++i)
                    entry.name.push_back(char16_t(u16(e + 2 * i)));
            entry.type = e[0x42];
            entry.left = u32(e + 0x44);
            entry.right = u32(e + 0x48);
            entry.child = u32(e + 0x4C);
            entry.start = u32(e + 0x74);
            // In version 3 the upper half of the size field is ignored.
            entry.size =
                major == 3 ? u32(e + 0x78) : (uint64_t(u32(e + 0x7C)) << 32 | u32(e + 0x78));
            r.entries_.push_back(std::move(entry));
        }
    }
    // readMini and findRootStream take entries_[0] as the root without asking again.
    if (r.entries_.empty() || r.entries_[0].type != kTypeRoot) return damaged();

    // The MiniFAT: small, read now so that a later stream read needs no header.
    if (firstMiniFat != kEndOfChain) {
        std::vector<uint32_t> miniFatSectors;
        if (!r.chain(r.fat_, firstMiniFat, r.sectorCount_, miniFatSectors)) return damaged();
        r.miniFat_.reserve(miniFatSectors.size() * perSector);
        for (uint32_t s : miniFatSectors) {
            std::span<const uint8_t> bytes;
            if (!r.sector(s, bytes) || bytes.size() != r.sectorSize_) return damaged();
            for (uint32_t i = 0; i < perSector; ++i)
                r.miniFat_.push_back(u32(bytes.data() + 4 * i));
        }
    }
    return r;
}

// Both sides of each node are searched instead of steering by name order, so a stream is found
// even in a wrongly sorted tree. The child links of other entries are not followed, which keeps
// the search directly under the root. The pointer refers into entries_.
const Reader::Entry* Reader::findRootStream(std::u16string_view name) const {
    if (error_ != Error::None || entries_.empty()) return nullptr;
    // Walk the sibling tree under the root; a link out of range or back to a visited entry
    // is ignored rather than followed.
    std::vector<bool> seen(entries_.size(), false);
    std::vector<uint32_t> todo{entries_[0].child};
    seen[0] = true;
    while (!todo.empty()) {
        const uint32_t i = todo.back();
        todo.pop_back();
        if (i == kNoStream || i >= entries_.size() || seen[i]) continue;
        seen[i] = true;
        const Entry& e = entries_[i];
        if (e.type == kTypeStream && sameName(e.name, name)) return &e;
        todo.push_back(e.left);
        todo.push_back(e.right);
    }
    return nullptr;
}

// A regular stream whose chain runs through consecutive sectors, all inside the file: the
// bytes readRegular would copy lie in one piece of the file.
bool Reader::contiguous(uint32_t start, uint64_t size, std::span<const uint8_t>& out) const {
    if (size == 0 || size > file_.size()) return false;
    const size_t needed = size_t((size + sectorSize_ - 1) / sectorSize_);
    uint32_t cur = start;
    for (size_t k = 0; k < needed; ++k) {
        // Compares with start + k, so the first jump in the chain ends the attempt and the caller
        // falls back to copying.
        if (cur >= fat_.size() || cur >= sectorCount_ || cur != start + k) return false;
        cur = fat_[cur];
    }
    const uint64_t offset = (uint64_t(start) + 1) * sectorSize_;
    // The last sector may be cut off as long as the stream's own bytes are there.
    if (offset >= file_.size() || file_.size() - offset < size) return false;
    out = file_.subspan(size_t(offset), size_t(size));
    return true;
}

// The size alone decides where a stream lives: below the header's cutoff in the mini stream,
// otherwise in regular sectors. A returned view of the file leaves storage untouched; a view of
// storage lasts only as long as the caller keeps that vector unchanged.
std::optional<std::span<const uint8_t>> Reader::rootStreamBytes(std::u16string_view name,
                                                                std::vector<uint8_t>& storage) {
    const Entry* e = findRootStream(name);
    if (!e) return std::nullopt;
    if (e->size >= miniCutoff_) {
        std::span<const uint8_t> view;
        if (contiguous(e->start, e->size, view)) return view;
    }
    const bool ok = e->size < miniCutoff_ ? readMini(e->start, e->size, storage)
                                          : readRegular(e->start, e->size, storage);
    if (!ok) {
        // The error stays set, and findRootStream then returns nullptr for later lookups as well.
        error_ = Error::Damaged;
        return std::nullopt;
    }
    return std::span<const uint8_t>(storage);
}

std::optional<std::vector<uint8_t>> Reader::readRootStream(std::u16string_view name) {
    std::vector<uint8_t> storage;
    const auto bytes = rootStreamBytes(name, storage);
    if (!bytes) return std::nullopt;
    // Equal pointers mean the content was already copied into storage, so it is handed over
    // without a second copy. This also covers an empty stream.
    if (bytes->data() == storage.data()) return storage;
    return std::vector<uint8_t>(bytes->begin(), bytes->end());
}

namespace {

void put16(std::vector<uint8_t>& b, size_t at, uint16_t v) {
    b[at] = uint8_t(v);
    b[at + 1] = uint8_t(v >> 8);
}
void put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(v >> (8 * i));
}

// The order of the container's sibling trees: shorter names first, then by upper case.
bool nameLess(std::u16string_view a, std::u16string_view b) {
    // Length decides before letters, so "Z" sorts before "Ab".
    if (a.size() != b.size()) return a.size() < b.size();
    for (size_t i = 0; i < a.size(); ++i)
        if (upper(a[i]) != upper(b[i])) return upper(a[i]) < upper(b[i]);
    return false;
}

}  // namespace

namespace {

// Borrows the name and the bytes; both must outlive the call to build.
struct StreamRef {
    std::u16string_view name;
    size_t size;
    const uint8_t* data;  // null: already in place in the output buffer
};

// Lays the container out and writes it. With `frame`, the one stream already stands in
// *frame at kSingleStreamLead and the container is built around it in that buffer.
std::vector<uint8_t> build(const std::vector<StreamRef>& streams, std::vector<uint8_t>* frame) {
    constexpr uint32_t kSector = 512;
    constexpr uint32_t kPer = kSector / 4;
    constexpr uint32_t kCutoff = 4096;
    auto sectorsFor = [](size_t bytes, size_t unit) { return uint32_t((bytes + unit - 1) / unit); };

    const size_t n = streams.size();
    // An empty stream is skipped by both placing steps and keeps this end mark as its start.
    std::vector<uint32_t> start(n, kEndOfChain);

    // Small streams share the mini stream, in 64-byte mini sectors.
    std::vector<uint8_t> mini;
    std::vector<uint32_t> miniFat;
    for (size_t i = 0; i < n; ++i) {
        const StreamRef& data = streams[i];
        if (data.size == 0 || data.size >= kCutoff) continue;
        // The start is a mini sector number. Streams of 100 and then 10 bytes take mini sectors
        // 0-1 and 2, and miniFat becomes 1, end, end.
        start[i] = uint32_t(miniFat.size());
        const uint32_t count = sectorsFor(data.size, kMiniSectorSize);
        for (uint32_t k = 0; k < count; ++k)
            miniFat.push_back(k + 1 < count ? uint32_t(miniFat.size() + 1) : kEndOfChain);
        mini.insert(mini.end(), data.data, data.data + data.size);
        // Pads to a whole mini sector so that the next stream begins where its number says.
        mini.resize(size_t(miniFat.size()) * kMiniSectorSize, 0);
    }
    const uint32_t miniFatSectors = sectorsFor(miniFat.size() * 4, kSector);
    const uint32_t dirSectors = sectorsFor((n + 1) * 128, kSector);
    const uint32_t miniSectors = sectorsFor(mini.size(), kSector);
    uint32_t dataSectors = miniFatSectors + dirSectors + miniSectors;
    for (const auto& s : streams)
        if (s.size >= kCutoff) dataSectors += sectorsFor(s.size, kSector);

    // FAT and DIFAT sectors count themselves: grow until the counts settle.
    uint32_t numFat = 1, numDifat = 0;
    // With 128 data sectors, one FAT sector makes 129 in total, which needs two; with two the
    // total is 130 and the counts settle. Taking the maximum keeps the counts from shrinking, so
    // the loop cannot swing back and forth.
    for (;;) {
        const uint32_t total = dataSectors + numFat + numDifat;
        const uint32_t fat = sectorsFor(total, kPer);
        const uint32_t difat = fat > kHeaderDifat ? sectorsFor(fat - kHeaderDifat, kPer - 1) : 0;
        if (fat == numFat && difat == numDifat) break;
        numFat = std::max(numFat, fat);
        numDifat = std::max(numDifat, difat);
    }
    const uint32_t total = dataSectors + numFat + numDifat;
    std::vector<uint32_t> fat(size_t(numFat) * kPer, kFreeSect);
    uint32_t next = 0;
    // Chains count consecutive sectors from next and returns the first: 3 sectors from 5 link 5 to
    // 6, 6 to 7, and 7 to the end. A count of zero gives the end mark, which goes straight into
    // the header for an empty MiniFAT.
    auto allocate = [&](uint32_t count) {
        const uint32_t first = count ? next : kEndOfChain;
        for (uint32_t k = 0; k < count; ++k, ++next)
            fat[next] = k + 1 < count ? next + 1 : kEndOfChain;
        return first;
    };
    // The order matters for writeSingle: one large stream has no MiniFAT or mini stream, its
    // directory takes sector 0, and the stream gets sector 1 at byte 1,024, which is
    // kSingleStreamLead. Placing anything else earlier would break the frame already in position.
    const uint32_t miniFatStart = allocate(miniFatSectors);
    const uint32_t dirStart = allocate(dirSectors);
    const uint32_t miniStart = allocate(miniSectors);
    for (size_t i = 0; i < n; ++i)
        if (streams[i].size >= kCutoff) start[i] = allocate(sectorsFor(streams[i].size, kSector));
    const uint32_t fatStart = next;
    for (uint32_t k = 0; k < numFat; ++k) fat[next++] = kFatSect;
    const uint32_t difatStart = next;
    for (uint32_t k = 0; k < numDifat; ++k) fat[next++] = kDifSect;

    std::vector<uint8_t> out;
    if (frame) {
        // Header and directory sector first, then the stream: the lead the caller left.
        out = std::move(*frame);
        // The caller's lead may hold anything, while the code below writes just the fields that
        // are not zero.
        std::fill(out.begin(), out.begin() + kSingleStreamLead, 0);
        out.resize(size_t(total + 1) * kSector, 0);
    } else {
        out.assign(size_t(total + 1) * kSector, 0);
    }
    auto at = [](uint32_t sector) { return size_t(sector + 1) * kSector; };

    // Header.
    std::memcpy(out.data(), kSignature, 8);
    put16(out, 0x18, 0x003E);
    put16(out, 0x1A, 3);
    put16(out, 0x1C, 0xFFFE);
    put16(out, 0x1E, 9);
    put16(out, 0x20, 6);
    put32(out, 0x2C, numFat);
    put32(out, 0x30, dirStart);
    put32(out, 0x38, kCutoff);
    put32(out, 0x3C, miniFatStart);
    put32(out, 0x40, miniFatSectors);
    put32(out, 0x44, numDifat ? difatStart : kEndOfChain);
    put32(out, 0x48, numDifat);
    for (uint32_t i = 0; i < kHeaderDifat; ++i)
        put32(out, 0x4C + 4 * i, i < numFat ? fatStart + i : kFreeSect);
    for (uint32_t d = 0; d < numDifat; ++d) {
        const size_t base = at(difatStart + d);
        for (uint32_t i = 0; i + 1 < kPer; ++i) {
            // DIFAT sector d carries on after the header's 109 entries, 127 to a sector: d = 1
            // begins with FAT sector 236.
            const uint32_t f = kHeaderDifat + d * (kPer - 1) + i;
            put32(out, base + 4 * i, f < numFat ? fatStart + f : kFreeSect);
        }
        put32(out, base + 4 * (kPer - 1), d + 1 < numDifat ? difatStart + d + 1 : kEndOfChain);
    }
    for (uint32_t k = 0; k < numFat; ++k)
        for (uint32_t i = 0; i < kPer; ++i)
            put32(out, at(fatStart + k) + 4 * i, fat[size_t(k) * kPer + i]);

    // MiniFAT, mini stream and stream contents (sectors are consecutive).
    for (size_t i = 0; i < miniFat.size(); ++i) put32(out, at(miniFatStart) + 4 * i, miniFat[i]);
    // Unused slots must read as free, since a zero would be a link to mini sector 0.
    for (uint32_t i = miniFat.size(); i < miniFatSectors * kPer; ++i)
        put32(out, at(miniFatStart) + 4 * i, kFreeSect);
    if (!mini.empty()) std::memcpy(out.data() + at(miniStart), mini.data(), mini.size());
    for (size_t i = 0; i < n; ++i)
        if (streams[i].size >= kCutoff && streams[i].data)
            std::memcpy(out.data() + at(start[i]), streams[i].data, streams[i].size);

    // Directory: the root, then the streams as given. The root's children form a balanced
    // binary tree in name order: all black but the deepest level of an incomplete tree,
    // which keeps every path's black count equal.
    std::vector<uint32_t> left(n + 1, kNoStream), right(n + 1, kNoStream);
    std::vector<uint8_t> color(n + 1, 1);
    std::vector<uint32_t> order(n);
    // Holds directory positions, which start at 1 because the root has 0; hence the a - 1 when
    // looking up names.
    for (size_t i = 0; i < n; ++i) order[i] = uint32_t(i + 1);
    std::sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
        return nameLess(streams[a - 1].name, streams[b - 1].name);
    });
    std::vector<int> depth(n + 1, 0);
    int maxDepth = 0;
    // The middle name becomes the node and each half a subtree, so the levels above the deepest
    // are full. Four names give depths 0, 1, 1 and 2, and only the one at depth 2 is recolored.
    // With no streams the result is kNoStream.
    std::function<uint32_t(size_t, size_t, int)> build = [&](size_t lo, size_t hi,
                                                             int d) -> uint32_t {
        if (lo >= hi) return kNoStream;
        const size_t mid = lo + (hi - lo) / 2;
        const uint32_t node = order[mid];
        depth[node] = d;
        maxDepth = std::max(maxDepth, d);
        left[node] = build(lo, mid, d + 1);
        right[node] = build(mid + 1, hi, d + 1);
        return node;
    };
    const uint32_t treeRoot = build(0, n, 0);
    // True when n + 1 is a power of two, as with 3 or 7 streams: the deepest level is full and
    // stays black.
    const bool perfect = ((n + 1) & n) == 0;
    if (!perfect)
        for (size_t i = 1; i <= n; ++i)
            if (depth[i] == maxDepth) color[i] = 0;

    // Four 128-byte entries fit a sector, so index 5 lies 128 bytes into the second directory
    // sector. Names are cut at 31 units, which with the closing zero makes 64 bytes; that zero is
    // already in the cleared buffer.
    auto entry = [&](uint32_t index, std::u16string_view name, uint8_t type, uint32_t child,
                     uint32_t first, uint32_t size) {
        const size_t base = at(dirStart + index / 4) + (index % 4) * 128;
        for (size_t i = 0; i < name.size() && i < 31; ++i) put16(out, base + 2 * i, name[i]);
        put16(out, base + 0x40, uint16_t((std::min<size_t>(name.size(), 31) + 1) * 2));
        out[base + 0x42] = type;
        out[base + 0x43] = color[index];
        put32(out, base + 0x44, left[index]);
        put32(out, base + 0x48, right[index]);
        put32(out, base + 0x4C, child);
        put32(out, base + 0x74, first);
        put32(out, base + 0x78, size);
    };
    color[0] = 1;
    // The root entry's start and size describe the mini stream, which is where readMini looks for
    // it.
    entry(0, u"Root Entry", kTypeRoot, treeRoot, mini.empty() ? kEndOfChain : miniStart,
          uint32_t(mini.size()));
    for (size_t i = 0; i < n; ++i)
        entry(uint32_t(i + 1), streams[i].name, kTypeStream, kNoStream, start[i],
              uint32_t(streams[i].size));
    // Zero links would point at the root entry, so empty slots get explicit "no stream" marks.
    for (uint32_t i = uint32_t(n + 1); i < dirSectors * 4; ++i) {
        const size_t base = at(dirStart + i / 4) + (i % 4) * 128;
        put32(out, base + 0x44, kNoStream);
        put32(out, base + 0x48, kNoStream);
        put32(out, base + 0x4C, kNoStream);
    }
    return out;
}

}  // namespace

std::vector<uint8_t> write(const std::vector<Stream>& streams) {
    std::vector<StreamRef> refs;
    refs.reserve(streams.size());
    for (const auto& s : streams) refs.push_back({s.name, s.data.size(), s.data.data()});
    return build(refs, nullptr);
}

// The frame must hold at least kSingleStreamLead bytes, because the subtraction is unsigned.
std::vector<uint8_t> writeSingle(std::u16string_view name, std::vector<uint8_t> frame) {
    const size_t size = frame.size() - kSingleStreamLead;
    // This limit must equal kCutoff in build: a smaller stream is copied through its data pointer,
    // which is null in the call below.
    if (size < 4096) {
        // A small stream lives in the mini stream, elsewhere in the file.
        return build({{name, size, frame.data() + kSingleStreamLead}}, nullptr);
    }
    return build({{name, size, nullptr}}, &frame);
}

}  // namespace qv::xls::cfb
