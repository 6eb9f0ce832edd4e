#include "xls/number_format.h"

#include <algorithm>

namespace qv::xls {

bool builtinDateFormat(uint16_t id) {
    return (id >= 14 && id <= 22) || (id >= 45 && id <= 47) || (id >= 27 && id <= 36) ||
           (id >= 50 && id <= 58);
}

namespace {

struct FormatCodes {
    bool elapsed = false;     // a bracket of h, m or s only: [h], [mm], [ss]
    bool dateOrTime = false;  // y, m, d, h or s outside quotes, escapes and brackets
};

// What a format code holds, read up to its end or to a quote or bracket left open (whatever
// stands after one of those is not read, as the spreadsheet would not show it either).
FormatCodes scan(std::u16string_view code) {
    auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c; };
    FormatCodes found;
    for (size_t i = 0; i < code.size(); ++i) {
        const char16_t c = lower(code[i]);
        if (c == u'"') {
            const size_t end = code.find(u'"', i + 1);
            if (end == code.npos) return found;
            i = end;
        } else if (c == u'\\' || c == u'_' || c == u'*') {
            ++i;
        } else if (c == u'[') {
            const size_t end = code.find(u']', i + 1);
            if (end == code.npos) return found;
            const auto inner = code.substr(i + 1, end - i - 1);
            if (!inner.empty() && std::all_of(inner.begin(), inner.end(), [&](char16_t k) {
                    const char16_t l = lower(k);
                    return l == u'h' || l == u'm' || l == u's';
                }))
                found.elapsed = true;
            i = end;
        } else if (c == u'y' || c == u'm' || c == u'd' || c == u'h' || c == u's') {
            found.dateOrTime = true;
        }
    }
    return found;
}

}  // namespace

bool dateFormatCode(std::u16string_view code) {
    const FormatCodes found = scan(code);
    return found.elapsed || found.dateOrTime;
}

bool elapsedFormatCode(std::u16string_view code) {
    return scan(code).elapsed;
}

}  // namespace qv::xls
