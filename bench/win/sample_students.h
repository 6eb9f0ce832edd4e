// The students the window benchmarks work on: varied scores, two boys to a girl, numbers that
// sort as they were made.
#pragma once

#include <string>

#include "grid/grid.h"

namespace qv::bench {

// `students` rows of the class grid's columns; with `classes` > 0 the eighth column holds a
// class number, 1 .. classes in turn.
inline void fillSampleStudents(Grid& grid, int students, int classes = 0) {
    GridUpdate batch(grid);
    for (int i = 0; i < students; ++i) {
        grid.insertRow(i);
        const int a = 60 + (i * 37) % 41, b = 55 + (i * 53) % 45, c = 100000 - i;
        grid.setCellText(i, 0, std::to_string(1000000 + i));
        grid.setCellText(i, 1, "\xD1\xA7\xC9\xFA" + std::to_string(i));  // 学生
        grid.setCellText(i, 2, i % 3 ? "\xC4\xD0" : "\xC5\xAE");         // 男 女
        grid.setCellText(i, 3, std::to_string(a));
        grid.setCellText(i, 4, std::to_string(b));
        grid.setCellText(i, 5, std::to_string(c));
        grid.setCellText(i, 6, std::to_string(a + b + c));
        if (classes > 0) grid.setCellText(i, 7, std::to_string(1 + i % classes));
    }
}

}  // namespace qv::bench
