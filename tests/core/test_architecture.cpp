// The core library stays portable: no source under the core folders includes a Qt header,
// and each folder of src/ includes only folders below it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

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

// The layers of src/, from the bottom up. A folder includes its own files and folders of lower
// layers; only the domain rules of one layer may use each other. Every folder of src/ must be
// placed here, so that a new one is given its place on purpose.
TEST(Architecture, FoldersIncludeOnlyFoldersBelowThem) {
    const std::vector<std::set<std::string>> layers = {
        {"text"},
        {"platform"},
        {"tables", "xls", "grid"},
        {"startup"},
        {"import", "division", "export", "adjust", "balance", "report"},
        {"session"},
        {"forms"},
        {"pdf"},
        {"app", "win", "cli"},
    };
    const std::set<std::string> mayShareLayer = {"import", "division", "export",
                                                 "adjust", "balance",  "report"};
    std::map<std::string, size_t> layerOf;
    for (size_t i = 0; i < layers.size(); ++i)
        for (const auto& folder : layers[i]) layerOf[folder] = i;

    const fs::path src = fs::path(QV_SOURCE_DIR) / "src";
    const std::regex include(R"(^\s*#\s*include\s*"([a-z_]+)/)");
    int checked = 0;
    for (const auto& entry : fs::recursive_directory_iterator(src)) {
        if (!entry.is_regular_file()) continue;
        const auto ext = entry.path().extension();
        if (ext != ".cpp" && ext != ".h") continue;
        const auto rel = fs::relative(entry.path(), src).generic_string();
        const std::string folder = rel.substr(0, rel.find('/'));
        ASSERT_TRUE(layerOf.count(folder)) << "src/" << folder << " has no place in the layers";
        std::ifstream in(entry.path());
        std::string line;
        int lineNo = 0;
        while (std::getline(in, line)) {
            ++lineNo;
            std::smatch m;
            if (!std::regex_search(line, m, include)) continue;
            const std::string used = m[1];
            if (used == folder || !layerOf.count(used)) continue;  // own files, or not ours
            ++checked;
            const size_t from = layerOf[folder], to = layerOf[used];
            const bool allowed = to < from || (to == from && mayShareLayer.count(folder) > 0);
            EXPECT_TRUE(allowed) << rel << ":" << lineNo << ": " << folder << " may not use "
                                 << used << ": " << line;
        }
    }
    EXPECT_GT(checked, 100) << "too few includes found under " << src;
}
