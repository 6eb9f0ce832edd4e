// A small ZIP writer for tests and fuzz targets: builds archives entry by entry, stored or
// deflated, and lets a test lie about sizes, checksums and offsets to make damaged files.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qv::testing {

// One archive member as makeZip writes it. Only name and data are needed. A negative claim means
// the true value is used, so 0 is itself a claim a test can make.
struct ZipEntry {
    std::string name;
    std::string data;
    bool deflate = true;
    // What the directory claims, when a test wants it to lie; otherwise the true values.
    int64_t claimedSize = -1;
    // Wider than the 32-bit checksum, so that every possible checksum can be claimed and -1 still
    // means no claim.
    int64_t claimedCrc = -1;
    bool zip64 = false;  // sizes and offset in a ZIP64 extra field
};

// Compresses in one call, without the zlib header and trailer, since a ZIP entry carries its own
// sizes and checksum.
inline std::string deflateRaw(std::string_view data) {
    z_stream z{};
    // The negative window size is what asks zlib for the bare stream.
    deflateInit2(&z, 6, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    // The bound is asked after the setup because it depends on those settings. With room for the
    // worst case, a single Z_FINISH call can complete the stream, and the string is then cut to
    // the bytes produced.
    std::string out(deflateBound(&z, uLong(data.size())), '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    z.avail_in = uInt(data.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = uInt(out.size());
    deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

// Appends the low 16 bits, low byte first, whatever the host's byte order; higher bits are
// dropped. The wider writers build on it, so put32 of 0x04034b50 gives the bytes 50 4B 03 04.
inline void put16(std::string& s, uint32_t v) {
    s += char(v & 0xFF);
    s += char(v >> 8 & 0xFF);
}
inline void put32(std::string& s, uint32_t v) {
    put16(s, v & 0xFFFF);
    put16(s, v >> 16);
}
inline void put64(std::string& s, uint64_t v) {
    put32(s, uint32_t(v));
    put32(s, uint32_t(v >> 32));
}

// `zip64End` writes the ZIP64 end records too, with 0xFFFF.. in the classic one.
inline std::string makeZip(const std::vector<ZipEntry>& entries, bool zip64End = false) {
    // Each entry goes to both buffers: header and data to out, its directory record to dir. The
    // directory has to follow all the entries, so it is collected apart and appended after the
    // loop.
    std::string out, dir;
    for (const ZipEntry& e : entries) {
        const std::string packed = e.deflate ? deflateRaw(e.data) : e.data;
        // The checksum covers the unpacked data, also when the entry is deflated.
        const uint32_t crc = e.claimedCrc >= 0
                                 ? uint32_t(e.claimedCrc)
                                 : uint32_t(crc32(0, reinterpret_cast<const Bytef*>(e.data.data()),
                                                  uInt(e.data.size())));
        // A claimed size replaces only the unpacked size, in both headers; the packed size stays
        // true, so the next entry is still found where it should be.
        const uint64_t size = e.claimedSize >= 0 ? uint64_t(e.claimedSize) : e.data.size();
        // Taken before the header is appended, so it points at the entry's own header; the first
        // entry gets 0.
        const uint64_t offset = out.size();
        std::string extra;
        if (e.zip64) {
            put16(extra, 1);
            // The length of what follows: three 8-byte values, 3 * 8 = 24.
            put16(extra, 24);
            put64(extra, size);
            put64(extra, packed.size());
            put64(extra, offset);
        }
        // All ones in a 32-bit field sends the reader to the extra field for the real value.
        const uint32_t size32 = e.zip64 ? 0xFFFFFFFF : uint32_t(size);
        const uint32_t packed32 = e.zip64 ? 0xFFFFFFFF : uint32_t(packed.size());
        put32(out, 0x04034b50);
        put16(out, e.zip64 ? 45 : 20);
        put16(out, 0);
        put16(out, e.deflate ? 8 : 0);
        put32(out, 0);
        put32(out, crc);
        put32(out, packed32);
        put32(out, size32);
        put16(out, uint32_t(e.name.size()));
        put16(out, uint32_t(extra.size()));
        out += e.name;
        out += extra;
        out += packed;

        put32(dir, 0x02014b50);
        put16(dir, e.zip64 ? 45 : 20);
        put16(dir, e.zip64 ? 45 : 20);
        put16(dir, 0);
        put16(dir, e.deflate ? 8 : 0);
        put32(dir, 0);
        put32(dir, crc);
        put32(dir, packed32);
        put32(dir, size32);
        put16(dir, uint32_t(e.name.size()));
        put16(dir, uint32_t(extra.size()));
        put16(dir, 0);
        put16(dir, 0);
        put16(dir, 0);
        put32(dir, 0);
        put32(dir, e.zip64 ? 0xFFFFFFFF : uint32_t(offset));
        dir += e.name;
        dir += extra;
    }
    // Taken before the append, so it is where the directory starts.
    const uint64_t dirOffset = out.size();
    out += dir;
    if (zip64End) {
        const uint64_t end64 = out.size();
        put32(out, 0x06064b50);
        // The record's size without its signature and this field: 2 + 2 + 4 + 4 + 4 * 8 = 44.
        put64(out, 44);
        put16(out, 45);
        put16(out, 45);
        put32(out, 0);
        put32(out, 0);
        put64(out, entries.size());
        put64(out, entries.size());
        put64(out, dir.size());
        put64(out, dirOffset);
        put32(out, 0x07064b50);
        put32(out, 0);
        // The locator points back at the record above, which a reader finds by way of the end of
        // the file.
        put64(out, end64);
        put32(out, 1);
    }
    put32(out, 0x06054b50);
    put16(out, 0);
    put16(out, 0);
    put16(out, zip64End ? 0xFFFF : uint32_t(entries.size()));
    put16(out, zip64End ? 0xFFFF : uint32_t(entries.size()));
    put32(out, zip64End ? 0xFFFFFFFF : uint32_t(dir.size()));
    put32(out, zip64End ? 0xFFFFFFFF : uint32_t(dirOffset));
    put16(out, 0);
    return out;
}

// The parts of a minimal workbook package around the given sheets' XML and shared strings.
inline std::vector<ZipEntry> xlsxParts(
    const std::vector<std::pair<std::string, std::string>>& sheets,
    std::string_view sharedStrings = {}, std::string_view styles = {},
    std::string_view workbookPr = {}) {
    // The sheet names, sheet XML and workbookPr go in unescaped, so a caller must pass them as
    // valid XML. The parts returned keep ZipEntry's defaults and can be altered before makeZip
    // packs them.
    const std::string ns = "http://schemas.openxmlformats.org/";
    std::vector<ZipEntry> parts;
    parts.push_back(
        {"[Content_Types].xml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Types xmlns=\"" + ns +
                                    "package/2006/content-types\"/>"});
    parts.push_back(
        {"_rels/.rels", "<Relationships xmlns=\"" + ns +
                            "package/2006/relationships\"><Relationship Id=\"rId1\" Type=\"" + ns +
                            "officeDocument/2006/relationships/officeDocument\" "
                            "Target=\"xl/workbook.xml\"/></Relationships>"});
    std::string book = "<workbook xmlns=\"" + ns + "spreadsheetml/2006/main\" xmlns:r=\"" + ns +
                       "officeDocument/2006/relationships\">" + std::string(workbookPr) +
                       "<sheets>";
    std::string rels = "<Relationships xmlns=\"" + ns + "package/2006/relationships\">";
    for (size_t i = 0; i < sheets.size(); ++i) {
        // The same id joins the sheet element to its relationship, and the number also names the
        // part: the first sheet is rId1 in worksheets/sheet1.xml.
        const std::string id = "rId" + std::to_string(i + 1);
        book += "<sheet name=\"" + sheets[i].first + "\" sheetId=\"" + std::to_string(i + 1) +
                "\" r:id=\"" + id + "\"/>";
        rels += "<Relationship Id=\"" + id + "\" Type=\"" + ns +
                "officeDocument/2006/relationships/worksheet\" Target=\"worksheets/sheet" +
                std::to_string(i + 1) + ".xml\"/>";
        parts.push_back({"xl/worksheets/sheet" + std::to_string(i + 1) + ".xml", sheets[i].second});
    }
    // Without shared strings both the part and its relationship are left out, so the package never
    // points at a missing part; styles work alike. The ids rIdS and rIdT cannot clash with the
    // numbered sheet ids.
    if (!sharedStrings.empty()) {
        rels += "<Relationship Id=\"rIdS\" Type=\"" + ns +
                "officeDocument/2006/relationships/sharedStrings\" Target=\"sharedStrings.xml\"/>";
        parts.push_back({"xl/sharedStrings.xml", std::string(sharedStrings)});
    }
    if (!styles.empty()) {
        rels += "<Relationship Id=\"rIdT\" Type=\"" + ns +
                "officeDocument/2006/relationships/styles\" Target=\"styles.xml\"/>";
        parts.push_back({"xl/styles.xml", std::string(styles)});
    }
    // These two come last because their text grows while the other parts are added; the closing
    // tags are put on here.
    parts.push_back({"xl/workbook.xml", book + "</sheets></workbook>"});
    parts.push_back({"xl/_rels/workbook.xml.rels", rels + "</Relationships>"});
    return parts;
}

}  // namespace qv::testing
