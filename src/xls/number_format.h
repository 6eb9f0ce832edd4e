// Which number formats show a date or a time: the one rule for every workbook reader.
#pragma once

#include <cstdint>
#include <string_view>

namespace qv::xls {

// Built-in number formats that show dates or times: the common ones and the CJK ones.
bool builtinDateFormat(uint16_t id);

// A format code shows a date or time when it has y, m, d, h or s outside quoted text,
// escaped characters and brackets; a bracket of h, m or s only is an elapsed time.
bool dateFormatCode(std::u16string_view code);

// A format code that shows an elapsed time ([h]:mm): a duration, not a point in time, so
// the workbook's date system does not move it.
bool elapsedFormatCode(std::u16string_view code);

}  // namespace qv::xls
