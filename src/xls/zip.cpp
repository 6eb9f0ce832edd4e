/*
 * Opens a ZIP archive held in memory and unpacks single entries by name. open() finds the end
 * record from the back of the file, follows it to the central directory, checks each record
 * against its local header and leaves the entries sorted by upper-cased name, which the binary
 * search in find() needs. read() and readLarge() share one path: readable() judges what the
 * directory claims about the entry, then extract() unpacks it and verifies the result. error_ ties
 * them together, since once open() or a read has set it, later lookups find nothing.
 */
#include "xls/zip.h"

#include <zlib.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>

#include "platform/files.h"

namespace qv::xls::zip {

namespace {

constexpr uint32_t kLocalSig = 0x04034b50;
constexpr uint32_t kCentralSig = 0x02014b50;
constexpr uint32_t kEndSig = 0x06054b50;
constexpr uint32_t kEnd64Sig = 0x06064b50;
constexpr uint32_t kEnd64LocatorSig = 0x07064b50;
constexpr size_t kLocalSize = 30, kCentralSize = 46, kEndSize = 22, kEnd64Size = 56;
constexpr size_t kEnd64LocatorSize = 20;
constexpr uint16_t kStored = 0, kDeflated = 8;

uint16_t u16(const uint8_t* p) {
    return uint16_t(p[0] | p[1] << 8);
}
uint32_t u32(const uint8_t* p) {
    // The casts come before the shifts: p[3] << 24 on a plain int would run into the sign bit for
    // bytes from 0x80 up.
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint64_t u64(const uint8_t* p) {
    return uint64_t(u32(p)) | uint64_t(u32(p + 4)) << 32;
}

char upper(char c) {
    return c >= 'a' && c <= 'z' ? char(c - 32) : c;
}

std::string upperName(std::string_view name) {
    std::string s(name);
    for (char& c : s) c = upper(c);
    return s;
}

// [pos, pos + n) lies inside a buffer of `size` bytes.
bool fits(uint64_t pos, uint64_t n, uint64_t size) {
    // Subtracts instead of adding, because pos + n may wrap: with pos 10, n 2^64 - 5 and size 100
    // the sum would come out as 5, while n <= 90 is false as it must be.
    return pos <= size && n <= size - pos;
}

}  // namespace

Archive Archive::open(std::span<const uint8_t> file) {
    Archive a;
    a.file_ = file;
    const uint8_t* d = file.data();
    const size_t size = file.size();
    if (size < 4 || (u32(d) != kLocalSig && u32(d) != kEndSig)) {
        a.error_ = Error::NotZip;
        return a;
    }
    a.error_ = Error::Damaged;  // until the directory has been read whole
    if (size < kEndSize) return a;

    // The end record sits at most a 64 KiB comment before the end of the file.
    size_t end = SIZE_MAX;
    const size_t lowest = size - kEndSize > 0xFFFF ? size - kEndSize - 0xFFFF : 0;
    // Goes backwards, so the last record that fits wins, and the form of the test lets p reach
    // `lowest` itself. In a file of 100000 bytes p runs from 99978 down to 34443.
    for (size_t p = size - kEndSize + 1; p-- > lowest;) {
        if (u32(d + p) == kEndSig && p + kEndSize + u16(d + p + 20) <= size) {
            end = p;
            break;
        }
    }
    if (end == SIZE_MAX) return a;
    const uint8_t* e = d + end;
    uint64_t count = u16(e + 10);
    uint64_t dirSize = u32(e + 12);
    uint64_t dirOffset = u32(e + 16);
    uint64_t dirLimit = end;  // the directory ends before the end records
    if (u16(e + 4) != 0 || u16(e + 6) != 0 || u16(e + 8) != u16(e + 10)) return a;  // split archive
    if (count == 0xFFFF || dirSize == 0xFFFFFFFF || dirOffset == 0xFFFFFFFF) {
        if (end < kEnd64LocatorSize) return a;
        const uint8_t* loc = e - kEnd64LocatorSize;
        if (u32(loc) != kEnd64LocatorSig) return a;
        const uint64_t rec = u64(loc + 8);
        // The first test keeps the subtraction in the second from wrapping.
        if (rec > end - kEnd64LocatorSize || end - kEnd64LocatorSize - rec < kEnd64Size) return a;
        const uint8_t* z = d + rec;
        if (u32(z) != kEnd64Sig || u32(z + 16) != 0 || u32(z + 20) != 0 ||
            u64(z + 24) != u64(z + 32))
            return a;
        count = u64(z + 32);
        dirSize = u64(z + 40);
        dirOffset = u64(z + 48);
        dirLimit = rec;
    }
    if (!fits(dirOffset, dirSize, dirLimit)) return a;
    // Each directory record takes at least 46 bytes, which bounds the count before any
    // room is reserved for it.
    if (count > kMaxEntries || count > dirSize / kCentralSize) {
        if (count > kMaxEntries) a.error_ = Error::TooLarge;
        return a;
    }

    a.entries_.reserve(size_t(count));
    struct Span {
        uint64_t begin, end;
    };
    std::vector<Span> spans;
    spans.reserve(size_t(count));
    uint64_t pos = dirOffset;
    const uint64_t dirEnd = dirOffset + dirSize;
    for (uint64_t i = 0; i < count; ++i) {
        if (!fits(pos, kCentralSize, dirEnd)) return a;
        const uint8_t* c = d + pos;
        if (u32(c) != kCentralSig) return a;
        Entry en;
        en.flags = u16(c + 8);
        en.method = u16(c + 10);
        en.crc = u32(c + 16);
        en.packedSize = u32(c + 20);
        en.size = u32(c + 24);
        const size_t nameLen = u16(c + 28), extraLen = u16(c + 30), commentLen = u16(c + 32);
        uint32_t disk = u16(c + 34);
        en.offset = u32(c + 42);
        // The fixed part was checked above; this covers the variable part before the name and the
        // extra field are read.
        if (!fits(pos, kCentralSize + nameLen + extraLen + commentLen, dirEnd)) return a;
        en.name.assign(reinterpret_cast<const char*>(c + kCentralSize), nameLen);
        // ZIP64: the fields that overflowed follow, in this order, in extra field 1.
        const uint8_t* x = c + kCentralSize + nameLen;
        const uint8_t* xEnd = x + extraLen;
        while (xEnd - x >= 4) {
            const uint16_t id = u16(x), len = u16(x + 2);
            if (size_t(xEnd - x - 4) < len) return a;
            if (id == 1) {
                const uint8_t* f = x + 4;
                const uint8_t* fEnd = f + len;
                // Takes the next eight bytes of the field, or fails when they are missing. A value
                // that did not overflow has no place there: if only size and offset did, offset is
                // in the second eight bytes.
                auto take = [&](uint64_t& v) {
                    if (fEnd - f < 8) return false;
                    v = u64(f);
                    f += 8;
                    return true;
                };
                if (en.size == 0xFFFFFFFF && !take(en.size)) return a;
                if (en.packedSize == 0xFFFFFFFF && !take(en.packedSize)) return a;
                if (en.offset == 0xFFFFFFFF && !take(en.offset)) return a;
                if (disk == 0xFFFF) {
                    if (fEnd - f < 4) return a;
                    disk = u32(f);
                }
            }
            x += 4 + len;
        }
        if (disk != 0) return a;
        pos += kCentralSize + nameLen + extraLen + commentLen;

        // The local header must agree on the name; the data follows it and its extra field.
        if (!fits(en.offset, kLocalSize, dirOffset)) return a;
        const uint8_t* l = d + en.offset;
        if (u32(l) != kLocalSig) return a;
        const size_t localName = u16(l + 26), localExtra = u16(l + 28);
        if (localName != nameLen || !fits(en.offset + kLocalSize, localName, dirOffset) ||
            !std::equal(l + kLocalSize, l + kLocalSize + nameLen, c + kCentralSize))
            return a;
        // The local extra field may differ in length from the directory's, so the start of the
        // data is worked out from the local header. The sum cannot wrap, as en.offset lies below
        // dirOffset.
        const uint64_t data = en.offset + kLocalSize + localName + localExtra;
        if (!fits(data, en.packedSize, dirOffset)) return a;
        spans.push_back({en.offset, data + en.packedSize});
        // From here on offset points at the packed data and no longer at the local header;
        // extract() relies on that.
        en.offset = data;
        a.entries_.push_back(std::move(en));
    }

    // Entries that share bytes are how the worst ZIP bombs multiply themselves; real
    // archives never overlap.
    std::sort(spans.begin(), spans.end(),
              [](const Span& x, const Span& y) { return x.begin < y.begin; });
    // Once sorted, comparing neighbours is enough. [0, 100) and [100, 180) may touch, but a second
    // span starting at 90 fails. Two entries with the same local header fail too, since each span
    // is at least 30 bytes long.
    for (size_t i = 1; i < spans.size(); ++i)
        if (spans[i].begin < spans[i - 1].end) return a;

    // Upper-casing comes before the sort and the duplicate test, so two names that differ only in
    // ASCII case count as one name.
    for (Entry& en : a.entries_) en.name = upperName(en.name);
    std::sort(a.entries_.begin(), a.entries_.end(),
              [](const Entry& x, const Entry& y) { return x.name < y.name; });
    for (size_t i = 1; i < a.entries_.size(); ++i)
        if (a.entries_[i].name == a.entries_[i - 1].name) return a;  // which one would count?
    a.error_ = Error::None;
    return a;
}

// Does not look at error_, so its callers do that first. The pointer leads into entries_, which
// stays unchanged after open().
const Archive::Entry* Archive::find(std::string_view name) const {
    const std::string key = upperName(name);
    const auto it =
        std::lower_bound(entries_.begin(), entries_.end(), key,
                         [](const Entry& e, const std::string& k) { return e.name < k; });
    return it != entries_.end() && it->name == key ? &*it : nullptr;
}

bool Archive::contains(std::string_view name) const {
    return error_ == Error::None && find(name);
}

const Archive::Entry* Archive::readable(std::string_view name) {
    if (error_ != Error::None) return nullptr;
    const Entry* en = find(name);
    if (!en) return nullptr;
    if (en->flags & 1) {
        fail(Error::Damaged);  // ZIP's own encryption: no workbook uses it
        return nullptr;
    }
    // Bounds what read() and readLarge() allocate, and keeps en.size + 1 within the 32 bits of
    // zlib's avail_out.
    if (en->size > kMaxEntryBytes) {
        fail(Error::TooLarge);
        return nullptr;
    }
    // The ratio test divides, so nothing can overflow. 1000 deflated bytes may claim up to
    // 1041039, as 1041039 / 1040 rounds down to 1000; a claim of 1041040 is refused.
    if ((en->method == kStored && en->packedSize != en->size) ||
        (en->method == kDeflated && en->size / kMaxRatio > en->packedSize) ||
        (en->method != kStored && en->method != kDeflated)) {
        fail(Error::Damaged);
        return nullptr;
    }
    return en;
}

bool Archive::extract(const Entry& en, char* out) {
    const uint8_t* src = file_.data() + en.offset;
    if (en.method == kStored) {
        std::memcpy(out, src, size_t(en.size));
    } else {
        z_stream z{};
        // Negative window bits select raw deflate data, as ZIP stores it without zlib's own header
        // and checksum.
        if (inflateInit2(&z, -MAX_WBITS) != Z_OK) return fail(Error::Damaged);
        uint64_t inLeft = en.packedSize;
        z.next_in = const_cast<Bytef*>(src);
        z.next_out = reinterpret_cast<Bytef*>(out);
        // One byte more than promised shows a stream that would go on.
        z.avail_out = uInt(en.size + 1);  // at most kMaxEntryBytes + 1
        int rc;
        do {
            if (z.avail_in == 0 && inLeft > 0) {
                // avail_in has 32 bits and packedSize 64, so the input is handed over in slices;
                // inflate() itself moves next_in forward.
                z.avail_in = uInt(std::min<uint64_t>(inLeft, UINT_MAX));
                inLeft -= z.avail_in;
            }
            rc = inflate(&z, Z_NO_FLUSH);
        } while (rc == Z_OK || (rc == Z_BUF_ERROR && z.avail_in == 0 && inLeft > 0));
        // For a size of 100 there was room for 101 bytes: one left over means 100 were produced
        // and passes, none left means 101 and fails.
        const uint64_t produced = en.size + 1 - z.avail_out;
        inflateEnd(&z);
        if (rc != Z_STREAM_END || produced != en.size) return fail(Error::Damaged);
    }
    uLong crc = crc32(0L, Z_NULL, 0);
    for (size_t done = 0; done < size_t(en.size);) {
        const uInt n = uInt(std::min<size_t>(size_t(en.size) - done, UINT_MAX));
        crc = crc32(crc, reinterpret_cast<const Bytef*>(out + done), n);
        done += n;
    }
    if (uint32_t(crc) != en.crc) return fail(Error::Damaged);
    return true;
}

bool Archive::read(std::string_view name, std::string& out) {
    out.clear();
    const Entry* en = readable(name);
    if (!en) return false;
    out.reserve(size_t(en->size) + 1);
    // Stands between reserve and resize because resize writes to the whole buffer. The new size
    // fits the reserved room, so the buffer does not move after the advice.
    platform::adviseLargePages(out.data(), out.capacity());
    out.resize(size_t(en->size) + 1);
    if (!extract(*en, out.data())) return false;
    out.resize(size_t(en->size));
    return true;
}

std::unique_ptr<platform::LargeBuffer> Archive::readLarge(std::string_view name) {
    const Entry* en = readable(name);
    if (!en) return nullptr;
    auto out = std::make_unique<platform::LargeBuffer>(size_t(en->size) + 1);
    // The buffer is freed with `out` here, so half-unpacked content does not reach the caller.
    if (!extract(*en, out->data())) return nullptr;
    return out;
}

}  // namespace qv::xls::zip
