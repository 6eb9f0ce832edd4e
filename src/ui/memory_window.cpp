/*
 * Gives the in-memory controls their start texts and points the class number box's onChanged at
 * the view label; the lambda holds `this`, so the object must stay where it was built.
 */
#include "ui/memory_window.h"

#include "tables/schema.h"

namespace qv {

MemoryWindow::MemoryWindow()
    : working(tables::recordTitles(7)),
      divisionGrid(tables::recordTitles(8)),
      classGrid(tables::recordTitles(8)),
      status("\xBB\xB6\xD3\xAD\xCA\xB9\xD3\xC3\xD7\xD4\xB6\xAF\xB7\xD6\xB0\xE0\xB3\xCC\xD0\xF2\xA3\xA1"),  // 欢迎使用自动分班程序！
      classCountBox("2"),
      viewClassLabel("\xB2\xE9\xBF\xB4( )\xB0\xE0\xD0\xC5\xCF\xA2") {  // 查看( )班信息
    viewClassBox.onChanged = [this] { updateClassViewLabel(viewClassBox, viewClassLabel); };
}

}  // namespace qv
