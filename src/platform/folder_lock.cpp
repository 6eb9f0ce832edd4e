#include "platform/folder_lock.h"

#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#include <cerrno>
#endif

namespace qv::platform {

#ifdef _WIN32

namespace {
// Hidden, and gone once its one handle closes.
constexpr wchar_t kLockName[] = L"quorvel.lock";
}  // namespace

FolderLock::State FolderLock::tryLock(const std::filesystem::path& folder) {
    release();
    const std::filesystem::path file = folder / kLockName;
    HANDLE h = CreateFileW(file.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                           FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        // Another program has it open, or it is being deleted as that program ends.
        return error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION ||
                       (error == ERROR_ACCESS_DENIED &&
                        GetFileAttributesW(file.c_str()) != INVALID_FILE_ATTRIBUTES)
                   ? State::Busy
                   : State::Unavailable;
    }
    handle_ = reinterpret_cast<intptr_t>(h);
    return State::Held;
}

void FolderLock::release() {
    if (handle_ == kNone) return;
    CloseHandle(reinterpret_cast<HANDLE>(handle_));
    handle_ = kNone;
}

#else

FolderLock::State FolderLock::tryLock(const std::filesystem::path& folder) {
    release();
    // The folder itself is locked: no file of ours appears in it.
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return State::Unavailable;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        ::close(fd);
        return error == EWOULDBLOCK ? State::Busy : State::Unavailable;
    }
    handle_ = fd;
    return State::Held;
}

void FolderLock::release() {
    if (handle_ == kNone) return;
    ::close(static_cast<int>(handle_));  // closing lets the lock go
    handle_ = kNone;
}

#endif

}  // namespace qv::platform
