// Reading Office Open XML workbooks (.xlsx, .xlsm; transitional and strict) into the
// workbook model, with the same cell kinds and date rules as the .xls reader.
#pragma once

#include <cstdint>
#include <span>

#include "xls/biff_reader.h"

namespace qv::xls {

// A limit beyond those of the container and the model: all parts inflated for one workbook
// together.
inline constexpr uint64_t kMaxXlsxInflated = uint64_t(512) << 20;

// Any bytes: bad ones give an error, never a crash, hang or unbounded allocation. A binary
// workbook (.xlsb) gives BinaryWorkbook, a ZIP that holds no workbook NotWorkbook.
ReadResult readXlsx(std::span<const uint8_t> bytes);

}  // namespace qv::xls
