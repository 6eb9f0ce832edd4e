// Reading .xls files into the workbook model: Excel 97-2003 (BIFF8) and Excel 5.0/95 (BIFF5)
// workbooks, and Excel 2.x-4.0 (BIFF2-4) worksheet files, which hold a single sheet.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string_view>

#include "xls/workbook.h"

namespace qv::xls {

enum class ReadError {
    None,
    CannotOpen,         // the file could not be read
    NotCompoundFile,    // not an Excel workbook at all
    NotBiff8,           // an Excel 4.0 workbook of several sheets, a chart or macro sheet file
    Encrypted,          // protected by a password
    Damaged,            // broken container or records
    NotWorkbook,        // none of the kinds of workbook or text file we read
    BinaryWorkbook,     // an Excel binary workbook (.xlsb)
    TooLarge,           // more than a workbook can hold, or a part that inflates past the limits
    UnknownCodePage,    // Excel 95 or older texts in a code page other than GBK, a single-byte one,
                        // or the double-byte 932, 949 and 950
    UnterminatedQuote,  // a text file's quoted field runs to the end of the file
};

struct ReadResult {
    std::optional<Workbook> workbook;  // set exactly when error is None
    ReadError error = ReadError::None;
    Limit limit = Limit::None;  // for TooLarge: the limit the workbook passed
    int32_t line = 0;           // for UnterminatedQuote: the line (from 1) where the field began
};

ReadResult readWorkbook(const std::filesystem::path& file);
// Any bytes: bad ones give an error, never a crash, hang or unbounded allocation.
ReadResult readWorkbook(std::span<const uint8_t> bytes);

// A plain sentence for users, in GBK; empty for None.
std::string_view describe(ReadError error);

}  // namespace qv::xls
