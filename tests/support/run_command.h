// Running another program from a test: the real readers our files are checked against.
#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>

namespace qv::testing {

// The exit status and standard output of a shell command.
inline std::pair<int, std::string> runCommand(const std::string& command) {
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return {-1, out};
    char buf[65536];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, pipe)) > 0) out.append(buf, n);
    const int status = pclose(pipe);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

inline bool haveXlrd() { return runCommand("/usr/bin/python3 -c 'import xlrd' 2>/dev/null").first == 0; }

// What python3-xlrd finds in a workbook, as tools/xls_xlrd_dump.py prints it.
inline std::pair<int, std::string> xlrdDump(const std::filesystem::path& file) {
    const auto script = std::filesystem::path(QV_SOURCE_DIR) / "tools" / "xls_xlrd_dump.py";
    return runCommand("/usr/bin/python3 '" + script.string() + "' '" + file.string() + "'");
}

}  // namespace qv::testing
