// libFuzzer entry over the whole user path through the command-line session: the input is
// a roster workbook (any format the import reads), listed, imported, ranked, divided, viewed,
// sorted and exported. Nothing may crash, hang or leave a table that does not open.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "cli/cli.h"
#include "platform/files.h"
#include "tables/table.h"

namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const fs::path dir = [] {
        const fs::path d =
            fs::temp_directory_path() / ("quorvel-fuzz-" + std::to_string(::getpid()));
        fs::create_directories(d);
        return d;
    }();
    const fs::path book = dir / "roster.xls";
    if (!qv::platform::writeWholeFile(book, {data, size})) return 0;
    std::error_code ec;
    fs::remove(dir / "out.xls", ec);
    // The division count comes from the input too, so the class paths vary.
    const std::string classes = std::to_string(size ? data[size - 1] % 7 : 2);
    const std::vector<std::string> args = {"--dir",
                                           dir.string(),
                                           "--pins",
                                           (dir / "none.ini").string(),
                                           "import",
                                           book.string(),
                                           "divide",
                                           classes,
                                           "view",
                                           "1",
                                           "sort",
                                           "division",
                                           "2",
                                           "export",
                                           (dir / "out.xls").string(),
                                           "sort",
                                           "class",
                                           "6",
                                           "export",
                                           (dir / "class.xls").string(),
                                           "--class"};
    std::ostringstream out, err;
    qv::cli::run(args, out, err);
    for (const char* name : {"xinxi.edb", "banji.edb", "fenban.edb"})
        if (!qv::tables::Table::open(dir / name)) __builtin_trap();
    return 0;
}
