// Record identifiers of the Excel 97-2003 (BIFF8) workbook stream, the ones this program
// reads or writes, and those of the older formats it reads: Excel 5.0/95 (BIFF5) workbooks
// and Excel 2.x-4.0 (BIFF2-4) worksheet files. A record is a 2-byte id, a 2-byte data length
// and the data.
#pragma once

#include <cstdint>

namespace qv::xls::rec {

// Substream structure.
inline constexpr uint16_t BOF = 0x0809;  // BIFF5 and BIFF8; the version field tells them apart
inline constexpr uint16_t BOF_BIFF2 = 0x0009;
inline constexpr uint16_t BOF_BIFF3 = 0x0209;
inline constexpr uint16_t BOF_BIFF4 = 0x0409;
inline constexpr uint16_t EOF_ = 0x000A;  // trailing underscore: EOF is a C macro
inline constexpr uint16_t CONTINUE = 0x003C;

// Workbook globals.
inline constexpr uint16_t FILEPASS = 0x002F;
inline constexpr uint16_t CODEPAGE = 0x0042;  // strings of BIFF8 are Unicode whatever it says;
                                              // older formats keep byte strings in this page
inline constexpr uint16_t DATEMODE = 0x0022;  // 1 = dates count from 1904-01-01
inline constexpr uint16_t WINDOW1 = 0x003D;
inline constexpr uint16_t FONT = 0x0031;
inline constexpr uint16_t FORMAT = 0x041E;
inline constexpr uint16_t XF = 0x00E0;
inline constexpr uint16_t STYLE = 0x0293;
inline constexpr uint16_t BOUNDSHEET = 0x0085;
inline constexpr uint16_t SST = 0x00FC;
inline constexpr uint16_t EXTSST = 0x00FF;

// Formats and cell formats of BIFF2-4, where a worksheet file holds them itself. FORMAT of
// BIFF2-3 has no index: formats are numbered in the order they come, and so are those of
// BIFF4, whose FORMAT shares the BIFF5-8 id.
inline constexpr uint16_t FORMAT_BIFF2 = 0x001E;
inline constexpr uint16_t XF_BIFF2 = 0x0043;
inline constexpr uint16_t XF_BIFF3 = 0x0243;
inline constexpr uint16_t XF_BIFF4 = 0x0443;
inline constexpr uint16_t IXFE = 0x0044;  // BIFF2: the cell format of cells that name XF 63

// Worksheet.
inline constexpr uint16_t DIMENSIONS = 0x0200;
inline constexpr uint16_t WINDOW2 = 0x023E;
inline constexpr uint16_t BLANK = 0x0201;
inline constexpr uint16_t MULBLANK = 0x00BE;
inline constexpr uint16_t NUMBER = 0x0203;
inline constexpr uint16_t RK = 0x027E;
inline constexpr uint16_t MULRK = 0x00BD;
inline constexpr uint16_t BOOLERR =
    0x0205;  // LibreOffice stores TRUE/FALSE values as NUMBER 1/0 instead
inline constexpr uint16_t LABEL =
    0x0204;  // documented as BIFF2-7 only, yet some BIFF8 writers emit it
inline constexpr uint16_t LABELSST = 0x00FD;
inline constexpr uint16_t RSTRING = 0x00D6;  // same remark as LABEL
// FORMULA keeps the last computed result. Some writers (xlwt among them) store "text" as the
// result type and no STRING record after it: the cell then reads as empty text.
inline constexpr uint16_t FORMULA = 0x0006;
inline constexpr uint16_t STRING = 0x0207;   // string result of the FORMULA just before it
inline constexpr uint16_t SHRFMLA = 0x04BC;  // may sit between FORMULA and STRING
inline constexpr uint16_t ARRAY = 0x0221;    // likewise
inline constexpr uint16_t FORMULA_BIFF3 = 0x0206;
inline constexpr uint16_t FORMULA_BIFF4 = 0x0406;

// BIFF2 cells: row, column, three bytes of cell attributes (the first holds the XF index in
// its low six bits, the second the format index), then the value. Readers take them in
// BIFF3 and BIFF4 files as well.
inline constexpr uint16_t BLANK_BIFF2 = 0x0001;
inline constexpr uint16_t INTEGER_BIFF2 = 0x0002;  // unsigned 16-bit value
inline constexpr uint16_t NUMBER_BIFF2 = 0x0003;
inline constexpr uint16_t LABEL_BIFF2 = 0x0004;  // 8-bit length
inline constexpr uint16_t BOOLERR_BIFF2 = 0x0005;
inline constexpr uint16_t STRING_BIFF2 = 0x0007;  // 8-bit length

// BOF substream types (BOF data bytes 2-3).
inline constexpr uint16_t BOF_GLOBALS = 0x0005;
inline constexpr uint16_t BOF_WORKSHEET = 0x0010;
inline constexpr uint16_t BOF_CHART = 0x0020;
inline constexpr uint16_t BOF_MACROSHEET = 0x0040;
inline constexpr uint16_t BIFF8_VERSION = 0x0600;
inline constexpr uint16_t BIFF5_VERSION = 0x0500;

// BOUNDSHEET sheet types.
inline constexpr uint8_t SHEET_WORKSHEET = 0x00;  // dialog sheets share this type

// The longest record data a BIFF8 writer may produce; longer content goes on in CONTINUE
// records. Readers meet longer records in the wild and accept them.
inline constexpr uint16_t MAX_RECORD_DATA = 8224;

}  // namespace qv::xls::rec
