/*
 * Takes a workbook from a path or from bytes to a ReadResult, and words a failed one for the user.
 * The path version checks the size, loads the file and hands the bytes on. The byte version picks
 * a reader by the leading bytes, not by the file's extension, and runs it under a guard that turns
 * a passed limit or exhausted memory into TooLarge. Failures travel in the result's error, limit
 * and line, from which describe() makes its text.
 */
#include "xls/workbook_file.h"

#include <algorithm>
#include <new>

#include "platform/files.h"
#include "text/rules.h"
#include "text/texts.h"
#include "xls/compound.h"
#include "xls/csv_reader.h"
#include "xls/sheet_builder.h"
#include "xls/xlsx_reader.h"
#include "xls/zip.h"

namespace qv::xls {

namespace {

// A size in bytes as people read it: 512MB, 1GB.
std::string megabytes(uint64_t bytes) {
    // Gigabytes are used just for whole multiples: 2048 MB becomes 2GB, while 1536 MB stays
    // 1536MB. Other sizes are rounded down to whole megabytes.
    if (bytes >= (uint64_t(1) << 30) && bytes % (uint64_t(1) << 30) == 0)
        return text::fromInteger(int64_t(bytes >> 30)) + "GB";
    return text::fromInteger(int64_t(bytes >> 20)) + "MB";
}

std::string limitText(Limit limit) {
    namespace t = texts::workbook;
    auto count = [](std::string_view words, int64_t n, std::string_view unit) {
        return std::string(words) + text::fromInteger(n) + std::string(unit);
    };
    switch (limit) {
        case Limit::None:
            return {};
        case Limit::FileSize:
            return std::string(t::limitFileSize) + megabytes(kMaxFileBytes);
        case Limit::Entries:
            return count(t::limitEntries, int64_t(zip::kMaxEntries), t::unitPieces);
        case Limit::PartSize:
            return std::string(t::limitPartSize) + megabytes(zip::kMaxEntryBytes);
        case Limit::Inflated:
            return std::string(t::limitInflated) + megabytes(kMaxXlsxInflated);
        case Limit::Rows:
            return count(t::limitRows, kMaxRows, {});
        case Limit::Columns:
            return count(t::limitColumns, kMaxColumns, {});
        case Limit::Cells:
            return count(t::limitCells, int64_t(kMaxCells), t::unitPieces);
        case Limit::Strings:
            return count(t::limitStrings, int64_t(kMaxStrings), t::unitItems);
        case Limit::TextBytes:
            return std::string(t::limitTextBytes) + megabytes(kMaxTextBytes);
        case Limit::Memory:
            return std::string(t::limitMemory);
    }
    return {};
}

}  // namespace

// An open quote with a known line gets a message of its own in place of the general one, while a
// passed limit is added after the general one. Without a known limit nothing is added, so
// limitOpen and limitClose never enclose an empty text.
std::string describe(const ReadResult& result) {
    if (result.error == ReadError::UnterminatedQuote && result.line > 0)
        return std::string(texts::workbook::quoteLineBefore) + text::fromInteger(result.line) +
               std::string(texts::workbook::quoteLineAfter);
    std::string s(describe(result.error));
    if (result.error == ReadError::TooLarge && result.limit != Limit::None)
        s += std::string(texts::workbook::limitOpen) + limitText(result.limit) +
             std::string(texts::workbook::limitClose);
    return s;
}

// There is no failure result: whatever matches no signature, empty input included, is Text, and
// readCsv is left to judge it.
FileKind detectKind(std::span<const uint8_t> bytes) {
    static constexpr uint8_t kCompound[] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    if (bytes.size() >= 8 && std::equal(kCompound, kCompound + 8, bytes.begin()))
        return FileKind::CompoundFile;
    // PK 5 6 is the end record, which comes first in a ZIP archive without entries.
    if (bytes.size() >= 4 && bytes[0] == 'P' && bytes[1] == 'K' &&
        ((bytes[2] == 3 && bytes[3] == 4) || (bytes[2] == 5 && bytes[3] == 6)))
        return FileKind::Zip;
    // A bare Excel 2.x-4.0 worksheet starts with its BOF record.
    if (bytes.size() >= 4 && bytes[0] == 0x09 &&
        (bytes[1] == 0x00 || bytes[1] == 0x02 || bytes[1] == 0x04))
        return FileKind::OldBiff;
    return FileKind::Text;
}

namespace {

ReadResult readKnownKind(std::span<const uint8_t> bytes, std::string_view gbkTextSheetName) {
    switch (detectKind(bytes)) {
        case FileKind::Zip:
            return readXlsx(bytes);
        case FileKind::Text:
            return readCsv(bytes, gbkTextSheetName);
        case FileKind::OldBiff:
            return readWorkbook(bytes);
        case FileKind::CompoundFile:
            break;
    }
    ReadResult result = readWorkbook(bytes);
    if (result.error == ReadError::NotCompoundFile) {
        // A container without a workbook stream: a password-protected .xlsx keeps its
        // package encrypted in one; anything else (a Word file) is no workbook.
        auto cfb = cfb::Reader::open(bytes);
        const auto package = cfb.readRootStream(u"EncryptedPackage");
        // The package is asked about first, so a container that has one is reported as Encrypted
        // whatever cfb.error() says.
        result.error = package                              ? ReadError::Encrypted
                       : cfb.error() == cfb::Error::Damaged ? ReadError::Damaged
                                                            : ReadError::NotWorkbook;
    }
    return result;
}

}  // namespace

ReadResult readWorkbookBytes(std::span<const uint8_t> bytes, std::string_view gbkTextSheetName) {
    // Each reader refuses what passes its limits; memory running out anywhere on the way is
    // a refusal as well.
    return detail::guardedRead(
        [&](ReadResult& out) { out = readKnownKind(bytes, gbkTextSheetName); });
}

ReadResult readWorkbookFile(const std::filesystem::path& file) {
    std::vector<uint8_t> bytes;
    ReadResult result;
    // Rosters are megabytes; a file of gigabytes is not one and is not read into memory.
    std::error_code ec;
    // A failed size query is passed over here, leaving the read below to report a file that cannot
    // be opened. A size of exactly kMaxFileBytes still goes through.
    if (const auto size = std::filesystem::file_size(file, ec); !ec && size > kMaxFileBytes) {
        result.error = ReadError::TooLarge;
        result.limit = Limit::FileSize;
        return result;
    }
    // The file is loaded before guardedRead is entered, so running out of memory has to be caught
    // here as well.
    try {
        if (!platform::readWholeFile(file, bytes)) result.error = ReadError::CannotOpen;
    } catch (const std::bad_alloc&) {
        result.error = ReadError::TooLarge;
        result.limit = Limit::Memory;
    }
    // Without this return the buffer of a failed read would go on to detectKind, where an empty
    // one counts as Text.
    if (result.error != ReadError::None) return result;
    // The file name without its extension serves as the sheet name of a text file: scores.csv
    // gives scores.
    return readWorkbookBytes(bytes, platform::pathToText(file.stem()));
}

}  // namespace qv::xls
