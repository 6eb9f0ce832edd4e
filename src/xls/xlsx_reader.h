// Reading Office Open XML workbooks (.xlsx, .xlsm; transitional and strict) into the
// workbook model, with the same cell kinds and date rules as the .xls reader.
#pragma once

#include <cstdint>
#include <span>

#include "xls/biff_reader.h"

namespace qv::xls {

// Limits beyond those of the container: all parts inflated for one workbook together, and
// the rows a sheet may have.
inline constexpr uint64_t kMaxXlsxInflated = uint64_t(1) << 30;
inline constexpr int32_t kMaxSheetRows = 1048576;

// Any bytes: bad ones give an error, never a crash, hang or unbounded allocation. A binary
// workbook (.xlsb) gives BinaryWorkbook, a ZIP that holds no workbook NotWorkbook.
ReadResult readXlsx(std::span<const uint8_t> bytes);

}  // namespace qv::xls
