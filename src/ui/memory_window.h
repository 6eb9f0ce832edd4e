// The main window's controls without a window: grids and text boxes in memory, with the
// class-view label following its box as on screen. The command line and the tests use it.
#pragma once

#include "grid/grid.h"
#include "ui/ports.h"
#include "ui/session.h"

namespace qv {

struct MemoryWindow {
    MemoryWindow();
    MemoryWindow(const MemoryWindow&) = delete;
    MemoryWindow& operator=(const MemoryWindow&) = delete;

    MainControls controls(Dialogs& dialogs) {
        return {working,       divisionGrid, classGrid,      statistics, status,
                classCountBox, viewClassBox, viewClassLabel, dialogs};
    }

    MemoryGrid working;       // 超级列表框1
    MemoryGrid divisionGrid;  // 超级列表框2
    MemoryGrid classGrid;     // 超级列表框3
    MemoryText statistics;    // 编辑框3
    MemoryText status;        // 透明标签4, with the greeting
    MemoryText classCountBox;   // 编辑框1, "2"
    MemoryText viewClassBox;    // 编辑框2
    MemoryText viewClassLabel;  // 透明标签5, "查看( )班信息" until the box changes
};

}  // namespace qv
