// The ZIP container of Office Open XML workbooks: a central directory of named entries,
// each stored or deflated. Only reading, and only what workbooks use.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files.h"

namespace qv::xls::zip {

enum class Error {
    None,
    NotZip,    // no ZIP signature at the start
    Damaged,   // broken directory or entry, bad checksum, unknown compression
    TooLarge,  // an entry inflates past the limits below
};

// Limits that keep a crafted file from demanding unbounded memory or time.
inline constexpr size_t kMaxEntries = 65536;
// One inflated entry: a sheet part of the most cells a workbook may have is well below it.
inline constexpr uint64_t kMaxEntryBytes = uint64_t(256) << 20;
// Deflate cannot expand by more than about 1032 times; a claim beyond that is a lie.
inline constexpr uint64_t kMaxRatio = 1040;

// A parsed directory over bytes the caller keeps alive. Every offset, size and count read
// from the bytes is checked against the file; ZIP64 sizes and offsets are understood.
class Archive {
  public:
    static Archive open(std::span<const uint8_t> file);

    Error error() const { return error_; }

    // Entry names compare ASCII case-insensitively, as Office part names do.
    bool contains(std::string_view name) const;

    // The inflated content of entry `name`, checked against its size and CRC-32. False with
    // error() None when there is no such entry; false with error() set when it cannot be read.
    bool read(std::string_view name, std::string& out);
    // The same in memory of its own, for a part of megabytes read once: its size() is the
    // content's and one byte more, which holds nothing. nullptr where read() gives false.
    std::unique_ptr<platform::LargeBuffer> readLarge(std::string_view name);

  private:
    struct Entry {
        std::string name;
        uint16_t flags = 0, method = 0;
        uint32_t crc = 0;
        uint64_t packedSize = 0, size = 0, offset = 0;
    };
    const Entry* find(std::string_view name) const;
    // The entry, when it is there and its header promises nothing it cannot hold.
    const Entry* readable(std::string_view name);
    // Its content into `out`, which has room for its size and one byte more, checked.
    bool extract(const Entry& en, char* out);
    bool fail(Error e) {
        error_ = e;
        return false;
    }

    std::span<const uint8_t> file_;
    Error error_ = Error::None;
    std::vector<Entry> entries_;  // sorted by upper-cased name
};

}  // namespace qv::xls::zip
