#include "import/value_text.h"

#include "text/datetime.h"
#include "text/rules.h"
#include "text/texts.h"

namespace qv {

std::string cellText(const xls::Cell& cell) {
    switch (cell.kind) {
        case xls::CellKind::Text:
            return cell.text;
        case xls::CellKind::Number:
            return text::fromNumber(cell.number);
        case xls::CellKind::Date:
            // A day number outside the spreadsheet's calendar (before its day 0 or after
            // 9999-12-31) is no date: it reads as the number it is.
            if (!(cell.number >= 0 && cell.number < text::kLastSerialDay + 1))
                return text::fromNumber(cell.number);
            return text::formatDateTime(text::dateTimeFromSerial(cell.number));
        case xls::CellKind::Bool:
            return std::string(cell.boolean ? texts::import::cellTrue : texts::import::cellFalse);
        case xls::CellKind::Empty:
        case xls::CellKind::Error:
            break;
    }
    return {};
}

std::string columnLetters(int32_t column) {
    if (column < 1 || column > 60) return {};
    std::string letters;
    if (column > 26) letters += static_cast<char>('a' + (column - 1) / 26 - 1);
    letters += static_cast<char>('a' + (column - 1) % 26);
    return letters;
}

}  // namespace qv
