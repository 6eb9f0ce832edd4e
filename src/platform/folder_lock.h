// One program at a time uses a data folder. The lock is the system's own (a lock on the folder
// on POSIX, a file opened for this program alone on Windows), so the system lets it go when
// the program ends, however it ends: a killed program never leaves the folder locked.
#pragma once

#include <cstdint>
#include <filesystem>

namespace qv::platform {

class FolderLock {
  public:
    enum class State {
        Held,         // this program holds the folder
        Busy,         // another program holds it
        Unavailable,  // no lock can be taken here (a read-only folder): nothing to guard
    };

    FolderLock() = default;
    ~FolderLock() { release(); }
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    // Tries once, without waiting.
    State tryLock(const std::filesystem::path& folder);
    bool held() const { return handle_ != kNone; }
    void release();

  private:
    static constexpr intptr_t kNone = -1;
    intptr_t handle_ = kNone;
};

}  // namespace qv::platform
