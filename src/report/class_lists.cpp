/*
 * Distributes a grid of student records over one list per class, then puts each list into the
 * class view's order. classLists() counts boys and girls while it hands out the rows, and
 * afterwards passes each list of two or more students through one reused scratch grid, so that the
 * grid's own sort decides the order. ClassList::title() only formats the counts it finds, so they
 * must be complete before it is called.
 */
#include "report/class_lists.h"

#include <cmath>
#include <string_view>

#include "grid/column_sort.h"
#include "report/balance.h"
#include "tables/schema.h"
#include "text/rules.h"
#include "text/texts.h"

namespace qv::report {

namespace {

namespace t = texts::report;

constexpr int32_t kScore3Column = 5;

}  // namespace

std::string ClassList::title() const {
    std::string s(t::titleBefore);
    s += text::fromInteger(classNumber);
    s += t::titleAll;
    s += text::fromInteger(static_cast<int64_t>(students.size()));
    s += t::titleBoys;
    s += text::fromInteger(boys);
    s += t::titleGirls;
    s += text::fromInteger(girls);
    s += t::titleEnd;
    return s;
}

std::vector<std::string> classListTitles() {
    return tables::recordTitles(8);
}

std::vector<ClassList> classLists(const Grid& records, int32_t classCount) {
    std::vector<ClassList> lists(static_cast<std::size_t>(std::max(classCount, 0)));
    for (std::size_t i = 0; i < lists.size(); ++i)
        lists[i].classNumber = static_cast<int32_t>(i + 1);

    // The class view's rule: 班级 within 1e-7 of the class number.
    for (int32_t r = 0; r < records.rowCount(); ++r) {
        const double value = text::toNumber(records.cellText(r, kClassColumn));
        const double nearest = std::round(value);
        // The range test must come before the index is formed: class 2 goes to lists[1], while 0
        // or classCount + 1 would fall outside the vector. Such rows are left out of the result.
        if (!text::numbersEqual(value, nearest) || nearest < 1 || nearest > classCount) continue;
        ClassList& list = lists[static_cast<std::size_t>(nearest) - 1];
        auto& row = list.students.emplace_back();
        for (int32_t c = 0; c < 8; ++c) row[c] = records.cellText(r, c);
        if (row[kSexColumn] == texts::sex::male) ++list.boys;
        // A student whose sex is neither text still counts in students.size(), so boys and girls
        // can add up to less than the total in the title.
        if (row[kSexColumn] == texts::sex::female) ++list.girls;
    }

    // Ordered by the very sort the class view runs, so ties fall the same way.
    SortOptions highestFirst;
    highestFirst.ascending = false;
    highestFirst.keyType = kKeyNumber3;
    MemoryGrid scratch(classListTitles());
    for (ClassList& list : lists) {
        if (list.students.size() < 2) continue;
        {
            // The inner block ends the batch before sortColumn() runs on the grid.
            GridUpdate batch(scratch);
            scratch.deleteAllRows();
            for (const auto& row : list.students) {
                const int32_t r = scratch.rowCount();
                scratch.insertRow(r);
                for (int32_t c = 0; c < 8; ++c) scratch.setCellText(r, c, row[c]);
            }
        }
        sortColumn(scratch, kScore3Column, highestFirst);
        for (int32_t r = 0; r < scratch.rowCount(); ++r)
            for (int32_t c = 0; c < 8; ++c) list.students[r][c] = scratch.cellText(r, c);
    }
    return lists;
}

}  // namespace qv::report
