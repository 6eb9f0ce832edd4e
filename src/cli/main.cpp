#include <cstdlib>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "cli/cli.h"
#include "platform/files.h"

#ifdef _WIN32
#include <windows.h>
// After windows.h, whose declarations it builds on.
#include <shellapi.h>
#endif
#ifdef __GLIBC__
#include <malloc.h>
#endif

#ifdef _WIN32
namespace {

// Standard output or error as the program's UTF-8 text: to a console as UTF-16 through
// WriteConsoleW, so the text shows whatever the console's code page (which stays as the
// user set it); to a pipe or a file as the UTF-8 bytes themselves, "\n" left alone.
class WindowsOutput : public std::streambuf {
  public:
    // `eager`: every write goes out at once (standard error); otherwise lines to a console
    // and large pieces to a pipe or a file.
    WindowsOutput(DWORD which, bool eager) : handle_(GetStdHandle(which)), eager_(eager) {
        DWORD mode = 0;
        console_ =
            handle_ != nullptr && handle_ != INVALID_HANDLE_VALUE && GetConsoleMode(handle_, &mode);
    }
    ~WindowsOutput() override { sync(); }

  protected:
    int_type overflow(int_type c) override {
        if (c != traits_type::eof()) pending_ += static_cast<char>(c);
        wrote(c == '\n');
        return traits_type::not_eof(c);
    }
    std::streamsize xsputn(const char* s, std::streamsize n) override {
        pending_.append(s, static_cast<std::size_t>(n));
        wrote(std::string_view(s, static_cast<std::size_t>(n)).find('\n') !=
              std::string_view::npos);
        return n;
    }
    int sync() override {
        if (pending_.empty() || handle_ == nullptr || handle_ == INVALID_HANDLE_VALUE) return 0;
        return console_ ? writeConsole() : writeBytes(pending_.size());
    }

  private:
    void wrote(bool newline) {
        if (eager_ || (console_ && newline) || pending_.size() >= (1u << 16)) sync();
    }
    int writeBytes(std::size_t n) {
        std::size_t done = 0;
        while (done < n) {
            DWORD written = 0;
            if (!WriteFile(handle_, pending_.data() + done, static_cast<DWORD>(n - done), &written,
                           nullptr) ||
                written == 0)
                break;
            done += written;
        }
        pending_.erase(0, n);
        return done == n ? 0 : -1;
    }
    int writeConsole() {
        // A character cut between two writes waits for its last bytes.
        std::size_t whole = pending_.size();
        for (std::size_t back = 1; back <= 3 && back <= pending_.size(); ++back) {
            const unsigned char b = static_cast<unsigned char>(pending_[pending_.size() - back]);
            if ((b & 0xC0) != 0x80) {
                const std::size_t need = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
                if (need > back) whole = pending_.size() - back;
                break;
            }
        }
        const int n =
            MultiByteToWideChar(CP_UTF8, 0, pending_.data(), static_cast<int>(whole), nullptr, 0);
        std::wstring wide(static_cast<std::size_t>(n), L'\0');
        MultiByteToWideChar(CP_UTF8, 0, pending_.data(), static_cast<int>(whole), wide.data(), n);
        pending_.erase(0, whole);
        for (std::size_t done = 0; done < wide.size();) {
            DWORD written = 0;
            if (!WriteConsoleW(handle_, wide.data() + done, static_cast<DWORD>(wide.size() - done),
                               &written, nullptr) ||
                written == 0)
                return -1;
            done += written;
        }
        return 0;
    }

    HANDLE handle_;
    bool eager_;
    bool console_ = false;
    std::string pending_;
};

}  // namespace
#endif

int main(int argc, char** argv) {
#ifdef __GLIBC__
    // A run builds large tables, grids and workbooks one after another: let the next one
    // reuse the memory of the last instead of returning it and faulting fresh pages in.
    mallopt(M_MMAP_THRESHOLD, 1 << 30);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    // The first megabytes of the heap in large pages: on a virtual machine each page fault
    // costs far more than clearing its 4 KiB, and a run of 10,000 students took thousands
    // of them. Only the pages touched are mapped. Further up, the buffers of megabytes ask
    // for large pages themselves; all of the heap would leave partly used large pages in the
    // holes of the largest runs, some megabytes more.
    constexpr std::size_t kHeapRoom = std::size_t{16} << 20;
    if (void* room = std::malloc(kHeapRoom)) {
        qv::platform::adviseLargePages(room, kHeapRoom);
        std::free(room);
    }
#endif
#ifdef _WIN32
    // The narrow arguments are in the system's code page; take the wide ones as UTF-8.
    (void)argv;
    std::vector<std::string> args;
    int count = 0;
    if (wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count)) {
        for (int i = 1; i < count; ++i) {
            const int n =
                WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, nullptr, 0, nullptr, nullptr);
            std::string arg(n > 0 ? n - 1 : 0, '\0');
            if (n > 1)
                WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, arg.data(), n, nullptr, nullptr);
            args.push_back(std::move(arg));
        }
        LocalFree(wide);
    }
    (void)argc;
    WindowsOutput outBuffer(STD_OUTPUT_HANDLE, false), errBuffer(STD_ERROR_HANDLE, true);
    std::ostream out(&outBuffer), err(&errBuffer);
    const int code = qv::cli::run(args, out, err);
    out.flush();
    err.flush();
    return code;
#else
    std::vector<std::string> args(argv + 1, argv + argc);
    return qv::cli::run(args, std::cout, std::cerr);
#endif
}
