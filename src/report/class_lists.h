// The class lists to print: every class of the division with its students in the order the
// class view shows them (highest 指标分数三 first).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "grid/grid.h"

namespace qv::report {

struct ClassList {
    int32_t classNumber = 0;
    int32_t boys = 0;   // 性别 exactly 男
    int32_t girls = 0;  // 性别 exactly 女
    // The eight record fields as the class grid shows them, GBK.
    std::vector<std::array<std::string, 8>> students;

    // 第3班  共40人（男生20人，女生20人）
    std::string title() const;
};

// Classes 1 .. classCount, empty ones included, from a grid with the record's eight columns
// in table order. Each class is ordered as the class view orders it, so a printed list and
// the class grid agree row for row, ties included.
std::vector<ClassList> classLists(const Grid& records, int32_t classCount);

// The eight column titles of the class grid, GBK.
std::vector<std::string> classListTitles();

}  // namespace qv::report
