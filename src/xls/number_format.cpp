#include "xls/number_format.h"

#include <algorithm>

namespace qv::xls {

bool builtinDateFormat(uint16_t id) {
    return (id >= 14 && id <= 22) || (id >= 45 && id <= 47) || (id >= 27 && id <= 36) ||
           (id >= 50 && id <= 58);
}

bool dateFormatCode(std::u16string_view code) {
    auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c; };
    for (size_t i = 0; i < code.size(); ++i) {
        const char16_t c = lower(code[i]);
        if (c == u'"') {
            const size_t end = code.find(u'"', i + 1);
            if (end == code.npos) return false;
            i = end;
        } else if (c == u'\\' || c == u'_' || c == u'*') {
            ++i;
        } else if (c == u'[') {
            const size_t end = code.find(u']', i + 1);
            if (end == code.npos) return false;
            const auto inner = code.substr(i + 1, end - i - 1);
            if (!inner.empty() && std::all_of(inner.begin(), inner.end(), [&](char16_t k) {
                    const char16_t l = lower(k);
                    return l == u'h' || l == u'm' || l == u's';
                }))
                return true;
            i = end;
        } else if (c == u'y' || c == u'm' || c == u'd' || c == u'h' || c == u's') {
            return true;
        }
    }
    return false;
}

bool elapsedFormatCode(std::u16string_view code) {
    auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c; };
    for (size_t i = 0; i < code.size(); ++i) {
        const char16_t c = code[i];
        if (c == u'"') {
            const size_t end = code.find(u'"', i + 1);
            if (end == code.npos) return false;
            i = end;
        } else if (c == u'\\' || c == u'_' || c == u'*') {
            ++i;
        } else if (c == u'[') {
            const size_t end = code.find(u']', i + 1);
            if (end == code.npos) return false;
            const auto inner = code.substr(i + 1, end - i - 1);
            if (!inner.empty() && std::all_of(inner.begin(), inner.end(), [&](char16_t k) {
                    const char16_t l = lower(k);
                    return l == u'h' || l == u'm' || l == u's';
                }))
                return true;
            i = end;
        }
    }
    return false;
}

}  // namespace qv::xls
