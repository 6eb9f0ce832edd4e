// Any workbook a roster may come in, told apart by its content and never by its name:
// Excel 97-2003 (.xls), Office Open XML (.xlsx, .xlsm) and comma- or tab-separated text.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

#include "xls/biff_reader.h"

namespace qv::xls {

// Larger files are refused before they are read.
inline constexpr uint64_t kMaxFileBytes = uint64_t(1) << 30;

enum class FileKind { CompoundFile, Zip, OldBiff, Text };

// What the first bytes say; Text for anything else (the text reader decides then).
FileKind detectKind(std::span<const uint8_t> bytes);

// Why a workbook could not be read, in GBK, as describe(ReadError) says it, followed for
// TooLarge by the limit that was passed; empty for None.
std::string describe(const ReadResult& result);

// The workbook in the file; a text file's sheet is named after the file. A file that passes a
// limit, or that the machine has not the memory for, gives TooLarge: never a crash.
ReadResult readWorkbookFile(const std::filesystem::path& file);
// The same from bytes; `gbkTextSheetName` names the sheet of a text file.
ReadResult readWorkbookBytes(std::span<const uint8_t> bytes, std::string_view gbkTextSheetName);

}  // namespace qv::xls
