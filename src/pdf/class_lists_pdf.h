// The printable class lists as a PDF. The header uses no Qt type, so the command line can call
// it without knowing how the pages are drawn.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "report/class_lists.h"

namespace qv::pdf {

// One class a page (a class too long for one page goes on over the next, titled 续): the
// class's title with its head counts, the students under the class grid's column titles, and
// the page number at the foot. The bytes of the file, or nothing and a reason (GBK).
// `progress`, when given, hears (pages done, pages in all) as each page is drawn; it is called
// on the thread that writes. Touches no window, so it may run on a thread of its own.
using PageProgress = std::function<void(int done, int total)>;
std::vector<uint8_t> classListsPdf(const std::vector<report::ClassList>& lists, std::string& why,
                                   const PageProgress& progress = {});

// Programs without a window of their own (the command line) call this first: it starts the
// Qt machinery that fonts and the PDF writer need, drawing off screen. Does nothing when a
// Qt application exists already.
void startWithoutWindow();

}  // namespace qv::pdf
