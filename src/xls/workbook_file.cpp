#include "xls/workbook_file.h"

#include <algorithm>
#include <new>

#include "platform/files.h"
#include "xls/compound.h"
#include "xls/csv_reader.h"
#include "xls/xlsx_reader.h"

namespace qv::xls {

FileKind detectKind(std::span<const uint8_t> bytes) {
    static constexpr uint8_t kCompound[] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    if (bytes.size() >= 8 && std::equal(kCompound, kCompound + 8, bytes.begin()))
        return FileKind::CompoundFile;
    if (bytes.size() >= 4 && bytes[0] == 'P' && bytes[1] == 'K' &&
        ((bytes[2] == 3 && bytes[3] == 4) || (bytes[2] == 5 && bytes[3] == 6)))
        return FileKind::Zip;
    // A bare Excel 2.x-4.0 worksheet starts with its BOF record.
    if (bytes.size() >= 4 && bytes[0] == 0x09 &&
        (bytes[1] == 0x00 || bytes[1] == 0x02 || bytes[1] == 0x04))
        return FileKind::OldBiff;
    return FileKind::Text;
}

ReadResult readWorkbookBytes(std::span<const uint8_t> bytes, std::string_view gbkTextSheetName) {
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
        result.error = package                              ? ReadError::Encrypted
                       : cfb.error() == cfb::Error::Damaged ? ReadError::Damaged
                                                            : ReadError::NotWorkbook;
    }
    return result;
}

ReadResult readWorkbookFile(const std::filesystem::path& file) {
    std::vector<uint8_t> bytes;
    ReadResult result;
    // Rosters are megabytes; a file of gigabytes is not one and is not read into memory.
    std::error_code ec;
    if (const auto size = std::filesystem::file_size(file, ec); !ec && size > kMaxFileBytes) {
        result.error = ReadError::TooLarge;
        return result;
    }
    try {
        if (!platform::readWholeFile(file, bytes)) result.error = ReadError::CannotOpen;
    } catch (const std::bad_alloc&) {
        result.error = ReadError::TooLarge;
    }
    if (result.error != ReadError::None) return result;
    return readWorkbookBytes(bytes, platform::pathToText(file.stem()));
}

}  // namespace qv::xls
