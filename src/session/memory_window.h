// The main window's controls without a window: grids and text boxes in memory, with the
// class-view label following its box as on screen. The command line and the tests use it.
#pragma once

#include "grid/grid.h"
#include "session/ports.h"
#include "session/session.h"

namespace qv {

struct MemoryWindow {
    MemoryWindow();
    MemoryWindow(const MemoryWindow&) = delete;
    MemoryWindow& operator=(const MemoryWindow&) = delete;

    MainControls controls(Dialogs& dialogs) {
        return {working,       divisionGrid, classGrid,      statistics, status,
                classCountBox, viewClassBox, viewClassLabel, dialogs};
    }

    // Each starts as its row of ui::main_window (forms/control_table.h) does.
    MemoryGrid working;         // hiddenWorkingGrid
    MemoryGrid divisionGrid;    // divisionGrid
    MemoryGrid classGrid;       // classGrid
    MemoryText statistics;      // statistics
    MemoryText status;          // statusLine, with the greeting
    MemoryText classCountBox;   // hiddenClassCountBox, "2"
    MemoryText viewClassBox;    // hiddenViewClassBox
    MemoryText viewClassLabel;  // classViewLabel, 查看( )班信息 until the box changes
};

}  // namespace qv
