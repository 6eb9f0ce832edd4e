#include "platform/files.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <new>
#include <system_error>

#include "text/codec.h"

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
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

namespace {

// The absolute path with every link of the part that exists resolved.
fs::path wholePath(const fs::path& p) {
    std::error_code ec;
    fs::path absolute = fs::absolute(p, ec);
    if (ec) absolute = p;
    fs::path whole = fs::weakly_canonical(absolute, ec);
    return ec ? absolute.lexically_normal() : whole;
}

}  // namespace

bool sameFile(const fs::path& a, const fs::path& b) {
    std::error_code ec;
    if (fs::equivalent(a, b, ec) && !ec) return true;
    const fs::path x = wholePath(a), y = wholePath(b);
#ifdef _WIN32
    return CompareStringOrdinal(x.c_str(), -1, y.c_str(), -1, TRUE) == CSTR_EQUAL;
#else
    return x == y;
#endif
}

fs::path userDataFolder() {
#ifdef _WIN32
    // The wide environment: a user's name (part of the path) may be outside the code page.
    if (const wchar_t* local = _wgetenv(L"LOCALAPPDATA"); local && *local)
        return fs::path(local) / L"Quorvel";
    if (const wchar_t* profile = _wgetenv(L"USERPROFILE"); profile && *profile)
        return fs::path(profile) / L"AppData" / L"Local" / L"Quorvel";
    return {};
#else
    // A relative XDG_DATA_HOME is invalid and ignored, as the base directory rules say.
    if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data == '/')
        return fs::path(data) / "quorvel";
    if (const char* home = std::getenv("HOME"); home && *home)
        return fs::path(home) / ".local" / "share" / "quorvel";
    return {};
#endif
}

bool canCreateFilesIn(const fs::path& folder) {
    const fs::path probe = temporaryPathFor(folder / "write-probe");
#ifdef _WIN32
    const HANDLE h = CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                 FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (h == INVALID_HANDLE_VALUE) return GetLastError() == ERROR_FILE_EXISTS;
    CloseHandle(h);
    return true;
#else
    const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return errno == EEXIST;  // a probe of another start: the folder takes files
    ::close(fd);
    ::unlink(probe.c_str());
    return true;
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

void adviseLargePages(const void* data, std::size_t bytes) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    constexpr std::uintptr_t kLargePage = std::uintptr_t{2} << 20;
    if (bytes < kLargePage) return;
    const auto start = reinterpret_cast<std::uintptr_t>(data);
    // From the large page the buffer starts in: a buffer of megabytes is a mapping of its own
    // that starts on a large page with the allocator's few bytes of header, and the page it
    // shares with them is filled as well. The last partial page stays in small pages.
    const std::uintptr_t first = start & ~(kLargePage - 1);
    const std::uintptr_t end = (start + bytes) & ~(kLargePage - 1);
    // A page fault costs far more than clearing its 4 KiB on a virtual machine; a buffer of
    // tens of megabytes took thousands. The advice is a hint: a refusal changes nothing.
    if (end > first) ::madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
#else
    (void)data;
    (void)bytes;
#endif
}

void releaseLargePages(const void* data, std::size_t bytes) {
#if defined(__linux__) && defined(MADV_DONTNEED)
    constexpr std::uintptr_t kLargePage = std::uintptr_t{2} << 20;
    const auto start = reinterpret_cast<std::uintptr_t>(data);
    // Whole large pages only: a large page is never split, and no byte outside the range is
    // lost.
    const std::uintptr_t first = (start + kLargePage - 1) & ~(kLargePage - 1);
    const std::uintptr_t end = (start + bytes) & ~(kLargePage - 1);
    if (end > first) ::madvise(reinterpret_cast<void*>(first), end - first, MADV_DONTNEED);
#else
    (void)data;
    (void)bytes;
#endif
}

LargeBuffer::LargeBuffer(std::size_t bytes) : size_(bytes) {
#ifdef __linux__
    void* p = ::mmap(nullptr, std::max<std::size_t>(bytes, 1), PROT_READ | PROT_WRITE,
                     MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) throw std::bad_alloc();
    data_ = static_cast<char*>(p);
    adviseLargePages(data_, bytes);
#else
    data_ = new char[std::max<std::size_t>(bytes, 1)];
#endif
}

LargeBuffer::~LargeBuffer() {
#ifdef __linux__
    ::munmap(data_, std::max<std::size_t>(size_, 1));
#else
    delete[] data_;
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
    out.clear();
    out.reserve(static_cast<std::size_t>(size));
    adviseLargePages(out.data(), out.capacity());
    out.resize(static_cast<std::size_t>(size));
    in.read(reinterpret_cast<char*>(out.data()), size);
    return static_cast<bool>(in) || in.gcount() == size;
}

ReadFailure readWholeFile(const fs::path& path, std::vector<uint8_t>& out, ReadFailure* why) {
    ReadFailure failure = ReadFailure::None;
    if (!readWholeFile(path, out)) {
        std::error_code ec;
        const fs::file_status status = fs::status(path, ec);
        if (ec == std::errc::permission_denied) {
            failure = ReadFailure::NoPermission;  // a folder on the way may not be entered
        } else if (ec || status.type() == fs::file_type::not_found) {
            failure = ReadFailure::Missing;
        } else if (fs::is_directory(status)) {
            failure = ReadFailure::Folder;
        } else {
            // Open it once more to learn the system's reason.
            errno = 0;
#ifdef _WIN32
            FILE* f = _wfopen(path.c_str(), L"rb");
#else
            FILE* f = std::fopen(path.c_str(), "rb");
#endif
            const int error = errno;
            if (f) std::fclose(f);
            failure = !f && (error == EACCES || error == EPERM) ? ReadFailure::NoPermission
                                                                : ReadFailure::Other;
        }
    }
    if (why) *why = failure;
    return failure;
}

namespace {

constexpr std::string_view kTemporarySuffix = ".quorvel-tmp";
// In the data folder: the temporary files of replaces elsewhere, one UTF-8 path a line.
constexpr std::string_view kNoteFile = "quorvel-tmp.lst";
// Writes go out in pieces of this size, each a step of its own for the crash tests.
constexpr std::size_t kWritePiece = std::size_t{1} << 16;

WriteFault& writeFault() {
    static WriteFault fault;
    return fault;
}

struct StepChannel {
    bool set = false;
    intptr_t out = -1;
    intptr_t in = -1;
};

StepChannel& stepChannel() {
    static StepChannel channel = [] {
        StepChannel c;
        if (const char* env = std::getenv("QV_STEP_CHANNEL")) {
            char* end = nullptr;
            c.out = static_cast<intptr_t>(std::strtoll(env, &end, 10));
            if (end && *end == ',') {
                c.in = static_cast<intptr_t>(std::strtoll(end + 1, nullptr, 10));
                c.set = true;
            }
        }
        return c;
    }();
    return channel;
}

#ifndef _WIN32
WriteError fromErrno(int error) {
    switch (error) {
        case ENOSPC:
#ifdef EDQUOT
        case EDQUOT:
#endif
            return WriteError::DiskFull;
        case EACCES:
        case EPERM:
        case EROFS:
        case ETXTBSY:
            return WriteError::NoPermission;
        default:
            return WriteError::Other;
    }
}
#else
WriteError fromWindowsError(DWORD error) {
    switch (error) {
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL:
            return WriteError::DiskFull;
        case ERROR_ACCESS_DENIED:
        case ERROR_SHARING_VIOLATION:
        case ERROR_LOCK_VIOLATION:
        case ERROR_WRITE_PROTECT:
            return WriteError::NoPermission;
        default:
            return WriteError::Other;
    }
}
#endif

}  // namespace

void setWriteFault(WriteFault fault) {
    writeFault() = std::move(fault);
}

void setStepChannel(intptr_t out, intptr_t in) {
    StepChannel& c = stepChannel();
    c.set = true;
    c.out = out;
    c.in = in;
}

void step() {
    StepChannel& c = stepChannel();
    if (!c.set) return;
    char byte = 's';
#ifdef _WIN32
    DWORD n = 0;
    if (!WriteFile(reinterpret_cast<HANDLE>(c.out), &byte, 1, &n, nullptr) || n != 1 ||
        !ReadFile(reinterpret_cast<HANDLE>(c.in), &byte, 1, &n, nullptr) || n != 1)
        c.set = false;  // the watcher is gone: run on
#else
    if (::write(static_cast<int>(c.out), &byte, 1) != 1 ||
        ::read(static_cast<int>(c.in), &byte, 1) != 1)
        c.set = false;  // the watcher is gone: run on
#endif
}

fs::path temporaryPathFor(const fs::path& path) {
    fs::path temp = path;
    temp += std::string(kTemporarySuffix);
    return temp;
}

bool isTemporaryName(const fs::path& name) {
    const std::string s = name.filename().string();
    return s.size() > kTemporarySuffix.size() &&
           s.compare(s.size() - kTemporarySuffix.size(), kTemporarySuffix.size(),
                     kTemporarySuffix) == 0;
}

void removeLeftoverTemporaries(const fs::path& folder) {
    std::error_code ec;
    const fs::path notes = folder / std::string(kNoteFile);
    if (std::ifstream in{notes}) {
        for (std::string line; std::getline(in, line);) {
            const fs::path noted(std::u8string(line.begin(), line.end()));
            std::error_code e2;
            if (isTemporaryName(noted) && fs::is_regular_file(noted, e2)) fs::remove(noted, e2);
        }
    }
    fs::remove(notes, ec);
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code e2;
        if (isTemporaryName(it->path()) && it->is_regular_file(e2)) fs::remove(it->path(), e2);
    }
}

fs::path moveAside(const fs::path& path, std::string_view suffix) {
    for (int n = 1; n < 10000; ++n) {
        fs::path aside = path;
        aside += std::string(suffix) + std::to_string(n);
        if (platform::exists(aside)) continue;
        std::error_code ec;
        fs::rename(path, aside, ec);
        return ec ? fs::path() : aside;
    }
    return {};
}

bool replaceFileAtomically(const fs::path& given, std::span<const uint8_t> bytes, WriteError* why,
                           const fs::path& noteFolder) {
    WriteError ignored = WriteError::None;
    WriteError& error = why ? *why : ignored;
    error = WriteError::None;
#ifdef _WIN32
    // ReplaceFileW fails on a bare file name (error 267): work on the whole path.
    std::error_code pathError;
    const fs::path path = fs::absolute(given, pathError);
    if (pathError) {
        error = WriteError::Other;
        return false;
    }
#else
    const fs::path& path = given;
#endif
    const fs::path temp = temporaryPathFor(path);
    if (!noteFolder.empty()) {
        std::ofstream notes(noteFolder / std::string(kNoteFile), std::ios::app | std::ios::binary);
        std::error_code ec;
        const fs::path absolute = fs::absolute(temp, ec);
        const std::u8string line = (ec ? temp : absolute).u8string();
        notes << std::string(line.begin(), line.end()) << '\n';
    }
    step();
#ifdef _WIN32
    const DWORD attributes = GetFileAttributesW(path.c_str());
    const bool existed = attributes != INVALID_FILE_ATTRIBUTES;
    if (existed && (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY))) {
        error = WriteError::NoPermission;
        return false;
    }
    // A hidden leftover of an ended run cannot be truncated in place.
    SetFileAttributesW(temp.c_str(), FILE_ATTRIBUTE_NORMAL);
    HANDLE h = CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        error = fromWindowsError(GetLastError());
        return false;
    }
    step();
    bool ok = true;
    if (writeFault()) error = writeFault()(path);
    ok = error == WriteError::None;
    for (std::size_t done = 0; ok && done < bytes.size();) {
        const DWORD piece = static_cast<DWORD>(std::min(kWritePiece, bytes.size() - done));
        DWORD written = 0;
        ok = WriteFile(h, bytes.data() + done, piece, &written, nullptr) && written == piece;
        if (!ok) error = fromWindowsError(GetLastError());
        done += piece;
        step();
    }
    if (ok && !FlushFileBuffers(h)) {
        ok = false;
        error = fromWindowsError(GetLastError());
    }
    CloseHandle(h);
    step();
    if (ok) {
        // The replaced file's attributes (a table's "hidden") go onto the new file first, and
        // one rename puts it in place: a process ended at any moment leaves the old file or
        // the new one, with its attributes. (ReplaceFileW works in several steps: a process
        // ended in between can leave no file at all.)
        if (existed) SetFileAttributesW(temp.c_str(), attributes);
        if (MoveFileExW(temp.c_str(), path.c_str(),
                        MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
            step();
            return true;
        }
        error = fromWindowsError(GetLastError());
    }
    SetFileAttributesW(temp.c_str(), FILE_ATTRIBUTE_NORMAL);
    DeleteFileW(temp.c_str());
    if (error == WriteError::None) error = WriteError::Other;
    return false;
#else
    struct stat old {};
    const bool existed = ::stat(path.c_str(), &old) == 0;
    if (existed) {
        // A write-protected file (no write permission at all, or none for this user) is
        // the user's way of saying "keep this": it is not replaced.
        if (!S_ISREG(old.st_mode)) {
            error = WriteError::Other;
            return false;
        }
        if ((old.st_mode & 0222) == 0 || ::access(path.c_str(), W_OK) != 0) {
            error = WriteError::NoPermission;
            return false;
        }
    }
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        error = fromErrno(errno);
        return false;
    }
    // The new file keeps the permissions of the one it replaces (a private file stays private).
    if (existed) ::fchmod(fd, old.st_mode & 07777);
    step();
    if (writeFault()) error = writeFault()(path);
    bool ok = error == WriteError::None;
    for (std::size_t done = 0; ok && done < bytes.size();) {
        const std::size_t piece = std::min(kWritePiece, bytes.size() - done);
        const ssize_t n = ::write(fd, bytes.data() + done, piece);
        if (n < 0) {
            if (errno == EINTR) continue;
            ok = false;
            error = fromErrno(errno);
            break;
        }
        done += static_cast<std::size_t>(n);
        step();
    }
    if (ok && ::fsync(fd) != 0) {
        ok = false;
        error = fromErrno(errno);
    }
    if (::close(fd) != 0 && ok) {
        ok = false;
        error = fromErrno(errno);
    }
    step();
    if (ok && ::rename(temp.c_str(), path.c_str()) == 0) {
        step();
        // Make the rename itself durable.
        const int dir = ::open(path.parent_path().empty() ? "." : path.parent_path().c_str(),
                               O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dir >= 0) {
            ::fsync(dir);
            ::close(dir);
        }
        return true;
    }
    if (ok) error = fromErrno(errno);
    ::unlink(temp.c_str());
    if (error == WriteError::None) error = WriteError::Other;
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
