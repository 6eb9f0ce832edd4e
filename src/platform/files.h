// The few operating-system calls the core needs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qv::platform {

// The folder of the running executable.
std::filesystem::path programDirectory();

// The user's own data folder for the program: %LOCALAPPDATA%\Quorvel on Windows,
// $XDG_DATA_HOME/quorvel (by default ~/.local/share/quorvel) elsewhere. Empty when the
// environment names no home at all.
std::filesystem::path userDataFolder();

// True when a new file can be made in the folder: tried by making one (named as our
// temporary files, so a killed probe's leftover is cleaned up) and removing it again.
bool canCreateFilesIn(const std::filesystem::path& folder);

// True when a file or a folder of exactly that name exists.
bool exists(const std::filesystem::path& path);

// Creates or truncates the file and writes the bytes; false when any step fails. A hidden
// file (Windows) is replaced as by replaceFileAtomically and stays hidden.
bool writeWholeFile(const std::filesystem::path& path, std::span<const uint8_t> bytes);

// Replaces the attributes by "hidden" alone (Windows); nothing to do elsewhere.
bool setHiddenOnly(const std::filesystem::path& path);

// Why a write failed.
enum class WriteError {
    None,
    DiskFull,      // no space left (or quota reached)
    NoPermission,  // the folder or the file may not be written (read-only, locked, denied)
    Other,
};

// Writes the bytes to a temporary file beside `path`, flushes it to disk and puts it in
// place in one step, so a crash leaves either the old file or the new one. A file the user
// may not write is refused and left untouched; a replaced file keeps its permissions and
// (on Windows) its attributes.
// With `noteFolder` (the data folder, for a file elsewhere such as an export) the temporary
// file's path is noted there first, so the next start can remove it after a kill.
bool replaceFileAtomically(const std::filesystem::path& path, std::span<const uint8_t> bytes,
                           WriteError* why = nullptr, const std::filesystem::path& noteFolder = {});

// The temporary file a replace of `path` writes first. Its name ends in a suffix of ours,
// so a leftover of a killed run is told apart from the user's files.
std::filesystem::path temporaryPathFor(const std::filesystem::path& path);
// True for a name that temporaryPathFor gives.
bool isTemporaryName(const std::filesystem::path& name);
// Removes our temporary files left in `folder` by a run that was killed mid-write, and those
// noted in it by replaces of files elsewhere.
void removeLeftoverTemporaries(const std::filesystem::path& folder);

// Moves a file aside to the first free name `path` + `suffix` + 1, 2, ...; gives the new
// path, or an empty path when it could not be moved.
std::filesystem::path moveAside(const std::filesystem::path& path, std::string_view suffix);

// Test seam for write failures: consulted before each replace writes its data; an answer
// other than None makes that write fail as the disk would, leaving the target untouched.
// An empty function (the default) lets every write through.
using WriteFault = std::function<WriteError(const std::filesystem::path& target)>;
void setWriteFault(WriteFault fault);

// Crash tests stop a child at a chosen step. When a step channel is set (setStepChannel, or
// QV_STEP_CHANNEL="OUT,IN" in the environment: a POSIX file descriptor or a Windows handle
// value each), step() writes one byte to OUT and waits for one byte from IN before going on.
// Without a channel it does nothing. Steps are taken before and after each part of a
// file replace and between commands.
void step();
void setStepChannel(intptr_t out, intptr_t in);

// True when both paths name the same file, however spelled: through links, "." and "..", a
// relative path, another letter case where the system ignores case. A path whose file does
// not exist yet is compared by its whole name.
bool sameFile(const std::filesystem::path& a, const std::filesystem::path& b);

// The whole file, or false when it cannot be read (a folder, missing, unreadable).
bool readWholeFile(const std::filesystem::path& path, std::vector<uint8_t>& out);

// Why a file could not be read.
enum class ReadFailure { None, Missing, Folder, NoPermission, Other };
// The same, saying why when it fails.
ReadFailure readWholeFile(const std::filesystem::path& path, std::vector<uint8_t>& out,
                          ReadFailure* why);

// A hint that the `bytes` from `data` on, not yet touched, will all be filled: where the
// system maps memory in large pages on request (Linux), the whole-page part of the range is
// mapped so, a fault per 2 MiB instead of per 4 KiB. Only worth it for buffers of megabytes;
// nothing to do elsewhere.
void adviseLargePages(const void* data, std::size_t bytes);

// The `bytes` from `data` on will not be read again: the memory of the whole large pages
// (2 MiB) inside goes back to the system at once (Linux), and reading there would give zeros.
// For a document of megabytes parsed from front to back while its result grows. Nothing to
// do elsewhere.
void releaseLargePages(const void* data, std::size_t bytes);

// A buffer of megabytes needed for a while and then not at all (an inflated document), in
// memory of its own apart from the heap: all of it goes back to the system when the buffer
// goes, where the heap would keep it for the next work to touch beside what it already
// holds. Its bytes are not set. Throws std::bad_alloc when there is no room.
class LargeBuffer {
  public:
    explicit LargeBuffer(std::size_t bytes);
    ~LargeBuffer();
    LargeBuffer(const LargeBuffer&) = delete;
    LargeBuffer& operator=(const LargeBuffer&) = delete;

    char* data() { return data_; }
    const char* data() const { return data_; }
    std::size_t size() const { return size_; }
    std::string_view view() const { return {data_, size_}; }

  private:
    char* data_ = nullptr;
    std::size_t size_ = 0;
};

// File names and paths as GBK text for the controls, and back.
std::string pathToText(const std::filesystem::path& path);
std::filesystem::path textToPath(std::string_view gbk);

}  // namespace qv::platform
