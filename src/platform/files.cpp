#include "platform/files.h"

#include <cstdio>
#include <fstream>
#include <system_error>

#include "text/codec.h"

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace qv::platform {

fs::path programDirectory() {
#ifdef _WIN32
    std::wstring buf(32768, L'\0');
    const DWORD n = GetModuleFileNameW(nullptr, buf.data(), static_cast<DWORD>(buf.size()));
    buf.resize(n);
    return fs::path(buf).parent_path();
#else
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec) return fs::current_path(ec);
    return exe.parent_path();
#endif
}

bool exists(const fs::path& path) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(path, ec));
}

bool writeWholeFile(const fs::path& path, std::span<const uint8_t> bytes) {
#ifdef _WIN32
    // Windows refuses to truncate a hidden file (a table): such a file is replaced instead,
    // keeping its attributes.
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY) &&
        (attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)))
        return replaceFileAtomically(path, bytes);
#endif
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    out.close();
    return static_cast<bool>(out);
}

bool setHiddenOnly(const fs::path& path) {
#ifdef _WIN32
    return SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_HIDDEN) != 0;
#else
    return platform::exists(path);
#endif
}

bool readWholeFile(const fs::path& path, std::vector<uint8_t>& out) {
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) return false;
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    if (size < 0) return false;
    in.seekg(0, std::ios::beg);
    out.resize(static_cast<std::size_t>(size));
    in.read(reinterpret_cast<char*>(out.data()), size);
    return static_cast<bool>(in) || in.gcount() == size;
}

bool replaceFileAtomically(const fs::path& given, std::span<const uint8_t> bytes) {
#ifdef _WIN32
    // The whole path: a bare file name is taken relative to the working folder at each step.
    std::error_code ec;
    const fs::path path = fs::absolute(given, ec);
    if (ec) return false;
#else
    const fs::path& path = given;
#endif
    fs::path temp = path;
    temp += ".tmp";
#ifdef _WIN32
    {
        // A hidden leftover of an ended run cannot be truncated in place.
        SetFileAttributesW(temp.c_str(), FILE_ATTRIBUTE_NORMAL);
        HANDLE h = CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h == INVALID_HANDLE_VALUE) return false;
        DWORD written = 0;
        const bool ok =
            WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
            written == bytes.size() && FlushFileBuffers(h);
        CloseHandle(h);
        if (!ok) {
            DeleteFileW(temp.c_str());
            return false;
        }
    }
    // The replaced file's attributes (a table's "hidden") go onto the new file first, and one
    // rename puts it in place: a process ended at any moment leaves the old file or the new
    // one, with its attributes. (ReplaceFileW works in several steps: a process ended in
    // between can leave no file at all.)
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY))
        SetFileAttributesW(temp.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY);
    if (MoveFileExW(temp.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return true;
    SetFileAttributesW(temp.c_str(), FILE_ATTRIBUTE_NORMAL);
    DeleteFileW(temp.c_str());
    return false;
#else
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    std::size_t done = 0;
    bool ok = true;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            ok = false;
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    ok = ok && ::fsync(fd) == 0;
    ok = (::close(fd) == 0) && ok;
    if (ok && ::rename(temp.c_str(), path.c_str()) == 0) {
        // Make the rename itself durable.
        const int dir = ::open(path.parent_path().empty() ? "." : path.parent_path().c_str(),
                               O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dir >= 0) {
            ::fsync(dir);
            ::close(dir);
        }
        return true;
    }
    ::unlink(temp.c_str());
    return false;
#endif
}

std::string pathToText(const fs::path& path) {
#ifdef _WIN32
    const std::wstring w = path.wstring();
    return text::utf16ToGbk(std::u16string(w.begin(), w.end()));
#else
    return text::utf8ToGbk(path.string());
#endif
}

fs::path textToPath(std::string_view gbk) {
#ifdef _WIN32
    const std::u16string u = text::gbkToUtf16(gbk);
    return fs::path(std::wstring(u.begin(), u.end()));
#else
    return fs::path(text::gbkToUtf8(gbk));
#endif
}

}  // namespace qv::platform
