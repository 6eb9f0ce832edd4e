// Running another program from a test: the real readers our files are checked against.
#pragma once

#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>

#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#else
#include <sys/wait.h>
#endif

namespace qv::testing {

// A path as UTF-8 text, whatever the system's narrow code page (mingw's path::string() uses
// the ANSI code page, which cannot hold every Chinese name).
inline std::string utf8(const std::filesystem::path& path) {
    const std::u8string s = path.u8string();
    return std::string(s.begin(), s.end());
}

#ifdef _WIN32
inline std::wstring widen(std::string_view utf8Text) {
    if (utf8Text.empty()) return {};
    const int n = MultiByteToWideChar(CP_UTF8, 0, utf8Text.data(),
                                      static_cast<int>(utf8Text.size()), nullptr, 0);
    std::wstring out(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8Text.data(), static_cast<int>(utf8Text.size()), out.data(),
                        n);
    return out;
}
#endif

// One argument for runCommand's shell: quoted so that spaces and Chinese stay one word.
inline std::string shellQuote(std::string_view text) {
#ifdef _WIN32
    const char quote = '"';
#else
    const char quote = '\'';
#endif
    std::string out(1, quote);
    for (const char c : text) {
        if (c == quote && quote == '\'') out += "'\\'";  // close, escaped quote, reopen
        out += c;
    }
    out += quote;
    return out;
}
inline std::string shellQuote(const std::filesystem::path& path) {
    return shellQuote(std::string_view(utf8(path)));
}

// The exit status and standard output of a command line (UTF-8) run by the system's shell.
inline std::pair<int, std::string> runCommand(const std::string& command) {
    std::string out;
#ifdef _WIN32
    FILE* pipe = _wpopen(widen(command).c_str(), L"rb");
#else
    FILE* pipe = popen(command.c_str(), "r");
#endif
    if (!pipe) return {-1, out};
    char buf[65536];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, pipe)) > 0) out.append(buf, n);
#ifdef _WIN32
    return {_pclose(pipe), out};
#else
    const int status = pclose(pipe);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
#endif
}

#ifdef _WIN32
inline const char* const kPython = "python";
inline const char* const kQuiet = " 2>NUL";
#else
inline const char* const kPython = "/usr/bin/python3";
inline const char* const kQuiet = " 2>/dev/null";
#endif

inline bool haveXlrd() {
    return runCommand(std::string(kPython) + " -c \"import xlrd\"" + kQuiet).first == 0;
}

// Why the tests that ask python3-xlrd are skipped.
inline const char* const kNoXlrd = "python3-xlrd is not installed (apt-get install python3-xlrd)";

// What python3-xlrd finds in a workbook, as tools/xls_xlrd_dump.py prints it.
inline std::pair<int, std::string> xlrdDump(const std::filesystem::path& file) {
    const auto script = std::filesystem::path(QV_SOURCE_DIR) / "tools" / "xls_xlrd_dump.py";
    return runCommand(std::string(kPython) + " " + shellQuote(script) + " " + shellQuote(file));
}

}  // namespace qv::testing
