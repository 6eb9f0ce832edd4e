// Reading comma- or tab-separated text files (.csv, .txt) into the workbook model: one
// sheet, every field a text cell exactly as written (so 007 stays 007).
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "xls/biff_reader.h"

namespace qv::xls {

// UTF-8 with or without a byte-order mark, UTF-16 with one, or else GB18030; the separator
// is a semicolon when the first line has more semicolons than commas and more than tabs
// (what spreadsheet programs write where the comma is the decimal point), else a tab when it
// has more tabs than commas, else a comma. Quoted fields may hold separators, doubled quotes
// and line breaks; one whose closing quote is missing gives UnterminatedQuote with the line
// where it began, as it would swallow the rest of the file. The sheet is named
// `gbkSheetName` and answers to "sheet1" as well. Bytes that are no text give NotWorkbook.
ReadResult readCsv(std::span<const uint8_t> bytes, std::string_view gbkSheetName);

}  // namespace qv::xls
