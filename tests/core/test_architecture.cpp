// The core library stays portable: no source under the core folders includes a Qt header.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

namespace fs = std::filesystem;

TEST(Architecture, CoreIncludesNoQtHeader) {
    const fs::path src = fs::path(QV_SOURCE_DIR) / "src";
    const std::regex qtInclude(R"(^\s*#\s*include\s*[<"](Q[A-Za-z]*|Qt[A-Za-z]*/[^>"]*)[>"])");
    int scanned = 0;
    for (const auto& entry : fs::recursive_directory_iterator(src)) {
        if (!entry.is_regular_file()) continue;
        const auto rel = fs::relative(entry.path(), src).generic_string();
        if (rel.rfind("app/", 0) == 0) continue;  // the Qt shell is the one place for Qt
        // ... and the PDF pages, a Qt Gui library beside the core; its one header the command
        // line reads (class_lists_pdf.h) is checked like the core.
        if (rel.rfind("pdf/", 0) == 0 && rel != "pdf/class_lists_pdf.h") continue;
        const auto ext = entry.path().extension();
        if (ext != ".cpp" && ext != ".h") continue;
        ++scanned;
        std::ifstream in(entry.path());
        std::string line;
        int lineNo = 0;
        while (std::getline(in, line)) {
            ++lineNo;
            EXPECT_FALSE(std::regex_search(line, qtInclude))
                << rel << ":" << lineNo << ": " << line;
        }
    }
    EXPECT_GT(scanned, 0) << "no core source found under " << src;
}
