// Any workbook a roster may come in, told apart by its content and never by its name:
// Excel 97-2003 (.xls), Office Open XML (.xlsx, .xlsm) and comma- or tab-separated text.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string_view>

#include "xls/biff_reader.h"

namespace qv::xls {

// Larger files are refused before they are read.
inline constexpr uint64_t kMaxFileBytes = uint64_t(1) << 30;

enum class FileKind { CompoundFile, Zip, OldBiff, Text };

// What the first bytes say; Text for anything else (the text reader decides then).
FileKind detectKind(std::span<const uint8_t> bytes);

// The workbook in the file; a text file's sheet is named after the file.
ReadResult readWorkbookFile(const std::filesystem::path& file);
// The same from bytes; `gbkTextSheetName` names the sheet of a text file.
ReadResult readWorkbookBytes(std::span<const uint8_t> bytes, std::string_view gbkTextSheetName);

}  // namespace qv::xls
