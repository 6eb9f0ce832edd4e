/*
 * Makes the class lists' PDF in one of three ways fixed at build time: through a module loaded at
 * run time, through PDF code linked in, or not at all, where the caller gets empty bytes and a
 * reason in `why`.
 */
#include "cli/class_lists_output.h"

#include "text/texts.h"

#if QV_CLI_PDF_MODULE
#include <dlfcn.h>

#include <filesystem>

#include "pdf/cli_module/class_lists_module.h"
#elif QV_CLI_PDF
#include "pdf/class_lists_pdf.h"
#endif

namespace qv::cli {

#if QV_CLI_PDF_MODULE
namespace {

// The module lies beside the program (the build tree) or in lib/quorvel beside bin/.
pdf::ClassListsPdf loadModule() {
    std::error_code ec;
    const auto folder = std::filesystem::read_symlink("/proc/self/exe", ec).parent_path();
    if (ec) return nullptr;
    // For a program in /usr/bin this tries /usr/bin first, then /usr/lib/quorvel.
    for (const auto& file : {folder / pdf::kClassListsModule,
                             folder.parent_path() / "lib" / "quorvel" / pdf::kClassListsModule}) {
        // The module stays open on success, because the returned function lives inside it.
        if (void* module = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL))
            if (void* make = dlsym(module, pdf::kClassListsSymbol))
                return reinterpret_cast<pdf::ClassListsPdf>(make);
    }
    return nullptr;
}

}  // namespace
#endif

std::vector<uint8_t> classListsPdf(const std::vector<report::ClassList>& lists, std::string& why) {
#if QV_CLI_PDF_MODULE
    // Loaded on the first call and kept; a failed load is remembered as well and not tried again.
    static const pdf::ClassListsPdf make = loadModule();
    std::vector<uint8_t> bytes;
    if (make)
        make(lists, bytes, why);
    else
        why = texts::report::pdfModuleMissing;
    return bytes;
#elif QV_CLI_PDF
    pdf::startWithoutWindow();
    return pdf::classListsPdf(lists, why);
#else
    (void)lists;
    why = texts::report::noPdfHere;
    return {};
#endif
}

}  // namespace qv::cli
