// Writing whole files: a replace named by a bare file name, and files written over hidden
// ones (Windows refuses to truncate a hidden file, and a replaced file keeps "hidden").
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/files.h"
#include "support/temp_dir.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace fs = std::filesystem;
using qv::testing::TempDir;

namespace {

std::vector<uint8_t> bytes(const std::string& s) {
    return {s.begin(), s.end()};
}

std::string contents(const fs::path& p) {
    std::vector<uint8_t> b;
    EXPECT_TRUE(qv::platform::readWholeFile(p, b)) << p;
    return {b.begin(), b.end()};
}

// The working folder for one test, put back afterwards.
struct InFolder {
    explicit InFolder(const fs::path& dir) : before(fs::current_path()) { fs::current_path(dir); }
    ~InFolder() { fs::current_path(before); }
    fs::path before;
};

// The export's file name as typed, without a folder: the first write creates the file, the
// second replaces it.
TEST(Files, ReplacingAFileNamedWithoutAFolder) {
    TempDir dir;
    InFolder in(dir.path());
    const fs::path name = fs::u8path("全部班级.xls");
    ASSERT_TRUE(qv::platform::replaceFileAtomically(name, bytes("first")));
    ASSERT_TRUE(qv::platform::replaceFileAtomically(name, bytes("second, longer")));
    EXPECT_EQ(contents(dir.path() / name), "second, longer");
    ASSERT_TRUE(qv::platform::writeWholeFile(name, bytes("third")));
    EXPECT_EQ(contents(dir.path() / name), "third");
    std::vector<fs::path> left;
    for (const auto& entry : fs::directory_iterator(dir.path()))
        left.push_back(entry.path().filename());
    EXPECT_EQ(left, std::vector<fs::path>{name}) << "no temporary file stays behind";
}

#ifdef _WIN32
bool hidden(const fs::path& p) {
    const DWORD a = GetFileAttributesW(p.c_str());
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_HIDDEN);
}
#endif

TEST(Files, WritingOverAHiddenFileKeepsItHidden) {
#ifndef _WIN32
    GTEST_SKIP() << "the hidden attribute is a Windows file attribute";
#else
    TempDir dir;
    const fs::path p = dir / "xinxi.edb";
    using Write = bool (*)(const fs::path&, std::span<const uint8_t>);
    const std::pair<const char*, Write> writes[] = {
        {"writeWholeFile", qv::platform::writeWholeFile},
        {"replaceFileAtomically",
         [](const fs::path& path, std::span<const uint8_t> data) {
             return qv::platform::replaceFileAtomically(path, data);
         }},
    };
    for (const auto& [what, write] : writes) {
        ASSERT_TRUE(qv::platform::writeWholeFile(p, bytes("old contents")));
        ASSERT_TRUE(qv::platform::setHiddenOnly(p));
        ASSERT_TRUE(write(p, bytes("new"))) << what;
        EXPECT_EQ(contents(p), "new") << what;
        EXPECT_TRUE(hidden(p)) << what;
        ASSERT_TRUE(SetFileAttributesW(p.c_str(), FILE_ATTRIBUTE_NORMAL));
        fs::remove(p);
    }
#endif
}

}  // namespace
