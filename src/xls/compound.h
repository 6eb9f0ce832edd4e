// The compound file container of Excel 97-2003 workbooks: a small file system of sectors,
// with a FAT, a directory tree and a mini stream for the small streams.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qv::xls::cfb {

enum class Error { None, NotCompoundFile, Damaged };

// A parsed container over bytes the caller keeps alive. Every count and sector number read
// from the bytes is checked; chains that loop or leave the file make the file Damaged.
class Reader {
  public:
    // Reads header, FAT (with DIFAT), MiniFAT and directory.
    static Reader open(std::span<const uint8_t> file);

    Error error() const { return error_; }

    // The content of the stream `name` directly under the root storage; the name compares
    // ASCII case-insensitively, as the container does. nullopt with error() None when there
    // is no such stream; nullopt with error() Damaged when its sectors are broken.
    std::optional<std::vector<uint8_t>> readRootStream(std::u16string_view name);

    // The same content without a copy where it can be had: a view of the file's bytes when
    // the stream's sectors follow one another (as a writer usually lays them down), else a
    // view of `storage`, which then holds a copy. Same errors as readRootStream.
    std::optional<std::span<const uint8_t>> rootStreamBytes(std::u16string_view name,
                                                            std::vector<uint8_t>& storage);

  private:
    struct Entry {
        std::u16string name;
        uint8_t type = 0;
        uint32_t left = 0, right = 0, child = 0, start = 0;
        uint64_t size = 0;
    };
    bool sector(uint32_t index, std::span<const uint8_t>& out) const;
    bool chain(const std::vector<uint32_t>& fat, uint32_t start, size_t maxSectors,
               std::vector<uint32_t>& out) const;
    bool readRegular(uint32_t start, uint64_t size, std::vector<uint8_t>& out) const;
    const Entry* findRootStream(std::u16string_view name) const;
    bool contiguous(uint32_t start, uint64_t size, std::span<const uint8_t>& out) const;
    bool readMini(uint32_t start, uint64_t size, std::vector<uint8_t>& out);

    std::span<const uint8_t> file_;
    Error error_ = Error::None;
    uint32_t sectorSize_ = 512;
    uint32_t sectorCount_ = 0;
    uint32_t miniCutoff_ = 4096;
    std::vector<uint32_t> fat_;
    std::vector<uint32_t> miniFat_;
    std::vector<Entry> entries_;
    bool miniLoaded_ = false;
    std::vector<uint8_t> miniStream_;
};

struct Stream {
    std::u16string name;  // at most 31 UTF-16 code units
    std::vector<uint8_t> data;
};

// A version 3 container (512-byte sectors) holding `streams` under its root storage; streams
// under 4,096 bytes go to the mini stream. The same input gives the same bytes (no times).
std::vector<uint8_t> write(const std::vector<Stream>& streams);

// Room a caller leaves before the stream for writeSingle: the header and directory sectors.
inline constexpr size_t kSingleStreamLead = 1024;

// The same bytes as write({{name, stream}}) for the stream that follows the first
// kSingleStreamLead bytes of `frame` (their content does not matter). A stream of 4,096 bytes
// or more is not copied: the container is built around it in the frame's own buffer, which
// does not move either when its capacity was reserved with singleFrameCapacity.
std::vector<uint8_t> writeSingle(std::u16string_view name, std::vector<uint8_t> frame);

// The whole file's size at most, for a stream of `streamSize` bytes: the lead, the stream
// padded to a sector, and FAT and DIFAT sectors (one FAT sector maps 64 KiB).
inline size_t singleFrameCapacity(size_t streamSize) {
    return kSingleStreamLead + streamSize + streamSize / 100 + 4 * 512;
}

}  // namespace qv::xls::cfb
