// The command line's PDF output as a module the command line loads only when it writes a PDF:
// the Qt libraries the pages are drawn with then cost nothing to every other run.
#include "pdf/cli_module/class_lists_module.h"
#include "pdf/class_lists_pdf.h"

extern "C" __attribute__((visibility("default"))) void qv_class_lists_pdf(
    const std::vector<qv::report::ClassList>& lists, std::vector<uint8_t>& bytes,
    std::string& why) {
    qv::pdf::startWithoutWindow();
    bytes = qv::pdf::classListsPdf(lists, why);
}
