/*
 * Fills in the controls' starting titles and texts and ties the class-view label to its box.
 */
#include "session/memory_window.h"

#include "tables/schema.h"
#include "text/texts.h"

namespace qv {

MemoryWindow::MemoryWindow()
    : working(tables::recordTitles(7)),
      divisionGrid(tables::recordTitles(8)),
      classGrid(tables::recordTitles(8)),
      status(std::string(texts::window::greeting)),
      classCountBox("2"),
      viewClassLabel(std::string(texts::window::classViewEmpty)) {
    // Captures this, so the object must stay at one address.
    viewClassBox.onChanged = [this] { updateClassViewLabel(viewClassBox, viewClassLabel); };
}

}  // namespace qv
