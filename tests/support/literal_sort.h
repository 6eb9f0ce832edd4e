// The selection procedure of the column sort written out literally: the reference the fast
// sort is checked and measured against. Quadratic, and each comparison converts both keys.
#pragma once

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "grid/grid.h"
#include "text/datetime.h"
#include "text/rules.h"

namespace qv::testing {

inline int literalCompareText(std::string a, std::string b, bool caseSensitive) {
    if (!caseSensitive) {
        for (auto* s : {&a, &b})
            for (std::size_t i = 0; i < s->size(); ++i) {
                unsigned char ch = (*s)[i];
                if (ch >= 0x80) {
                    ++i;
                    continue;
                }
                if (ch >= 'a' && ch <= 'z') (*s)[i] = static_cast<char>(ch - 32);
            }
    }
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) {
        unsigned char x = a[i], y = b[i];
        if (x != y) return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

inline double literalDate(const std::string& s) {
    double v = text::parseDateTime(s).value_or(-657434);
    if (v < -657434) v = -657434;
    if (v > 2958465) v = 2958465;
    if (v < 0) v = 2 * std::trunc(v) - v;
    return v;
}

inline void literalSort(Grid& g, int col, bool asc, bool cs, int keyType) {
    const int R = g.rowCount(), C = g.columnCount();
    std::vector<std::vector<std::string>> copy(R, std::vector<std::string>(C));
    for (int r = 0; r < R; ++r)
        for (int c = 0; c < C; ++c) copy[r][c] = g.cellText(r, c);
    std::vector<std::pair<std::string, int>> keys;
    for (int r = 0; r < R; ++r) keys.push_back({g.cellText(r, col), r});
    std::vector<int> order;
    while (keys.size() >= 2) {
        std::size_t cur = 0;
        for (std::size_t i = 1; i < keys.size(); ++i) {
            const std::string& k = keys[cur].first;
            const std::string& e = keys[i].first;
            bool replace;
            if (keyType == 10) {
                const int cmp = literalCompareText(k, e, cs);
                replace = asc ? cmp >= 0 : cmp <= 0;
            } else if (keyType == 8) {
                replace = asc ? literalDate(k) >= literalDate(e) : literalDate(k) <= literalDate(e);
            } else {
                const double d = text::toNumber(k) - text::toNumber(e);
                replace = asc ? d >= -1e-7 : d <= 1e-7;
            }
            if (replace) cur = i;
        }
        order.push_back(keys[cur].second);
        keys.erase(keys.begin() + cur);
    }
    if (!keys.empty()) order.push_back(keys[0].second);
    for (int i = 0; i < R; ++i)
        for (int c = 0; c < C; ++c) g.setCellText(i, c, copy[order[i]][c]);
}

// The same selection over numeric keys, each text converted once: the conversion is a pure
// function of the text, so this places the rows exactly as literalSort does. The pass is
// written without branches (replacing is a data-dependent coin toss on chained keys), which
// makes it fast enough to be the reference for tens of thousands of rows. Returns the old row
// positions in their new order.
inline std::vector<int> literalNumberOrder(const std::vector<std::string>& texts, bool asc) {
    std::vector<double> keys;
    std::vector<int> rows;
    for (std::size_t r = 0; r < texts.size(); ++r) {
        keys.push_back(text::toNumber(texts[r]));
        rows.push_back(static_cast<int>(r));
    }
    std::vector<int> order;
    while (keys.size() >= 2) {
        std::size_t cur = 0;
        double k = keys[0];
        for (std::size_t i = 1; i < keys.size(); ++i) {
            const double e = keys[i];
            const bool replace = asc ? k - e >= -1e-7 : k - e <= 1e-7;
            cur = replace ? i : cur;
            k = replace ? e : k;
        }
        order.push_back(rows[cur]);
        keys.erase(keys.begin() + static_cast<std::ptrdiff_t>(cur));
        rows.erase(rows.begin() + static_cast<std::ptrdiff_t>(cur));
    }
    if (!keys.empty()) order.push_back(rows[0]);
    return order;
}

}  // namespace qv::testing
