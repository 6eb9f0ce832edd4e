// A child process that stops at each of its steps (platform::step) until the test lets it go
// on, so a crash test can kill it at exactly the step it chooses instead of after a delay.
// The protocol: the child writes one byte to its OUT channel at each step and waits for one
// byte on IN; the test reads the byte, then either answers it or kills the child.
#pragma once

#ifndef _WIN32
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/files.h"

namespace qv::testing {

class SteppedChild {
  public:
    // Runs `body` in a forked child; it reports its steps through the file layer's channel.
    explicit SteppedChild(const std::function<void()>& body) {
        start([&] {
            platform::setStepChannel(toParent_[1], toChild_[0]);
            body();
            _exit(0);
        });
    }
    // Runs the program `argv` in the folder `dir`; the channel goes through QV_STEP_CHANNEL.
    SteppedChild(const std::vector<std::string>& argv, const std::filesystem::path& dir) {
        start([&] {
            const std::string channel =
                std::to_string(toParent_[1]) + "," + std::to_string(toChild_[0]);
            setenv("QV_STEP_CHANNEL", channel.c_str(), 1);
            if (chdir(dir.c_str()) != 0) _exit(126);
            // The job's messages are not the test's output.
            if (const int devNull = open("/dev/null", O_WRONLY); devNull >= 0) {
                dup2(devNull, 1);
                dup2(devNull, 2);
            }
            std::vector<char*> args;
            for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
            args.push_back(nullptr);
            execv(args[0], args.data());
            _exit(127);
        });
    }
    ~SteppedChild() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        closeEnds();
    }
    SteppedChild(const SteppedChild&) = delete;
    SteppedChild& operator=(const SteppedChild&) = delete;

    // Lets the child run on to its next step, where it waits; false when it ended instead.
    bool nextStep() {
        if (waiting_) {
            const char go = 'g';
            if (write(toChild_[1], &go, 1) != 1) return false;
            waiting_ = false;
        }
        char byte;
        waiting_ = read(toParent_[0], &byte, 1) == 1;
        return waiting_;
    }
    // Kills the child where it stands; true when it was killed, not ended by itself.
    bool kill() {
        ::kill(pid_, SIGKILL);
        int status = 0;
        waitpid(pid_, &status, 0);
        pid_ = -1;
        return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    }
    // Lets the child run to its end; its exit code, -1 when it did not exit normally.
    int finish() {
        int steps = 0;
        while (nextStep()) ++steps;
        steps_ = steps;
        int status = 0;
        waitpid(pid_, &status, 0);
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    // The steps finish() went through.
    int stepsToEnd() const { return steps_; }

  private:
    void start(const std::function<void()>& child) {
        if (pipe(toParent_) != 0 || pipe(toChild_) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            close(toParent_[0]);
            close(toChild_[1]);
            child();
            _exit(0);
        }
        close(toParent_[1]);
        close(toChild_[0]);
        toParent_[1] = toChild_[0] = -1;
    }
    void closeEnds() {
        for (int fd : {toParent_[0], toParent_[1], toChild_[0], toChild_[1]})
            if (fd >= 0) close(fd);
        toParent_[0] = toParent_[1] = toChild_[0] = toChild_[1] = -1;
    }

    int toParent_[2] = {-1, -1};
    int toChild_[2] = {-1, -1};
    pid_t pid_ = -1;
    bool waiting_ = false;
    int steps_ = 0;
};

}  // namespace qv::testing

#else  // _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/run_command.h"

namespace qv::testing {

// Ends a child process where it stands and closes its handle; true when it was still running
// and ended by this call, not gone by itself.
inline bool terminateChild(HANDLE& process) {
    constexpr UINT kTerminated = 0xDEAD;
    if (!process) return false;
    const bool ended = TerminateProcess(process, kTerminated);
    WaitForSingleObject(process, INFINITE);
    DWORD code = 0;
    GetExitCodeProcess(process, &code);
    CloseHandle(process);
    process = nullptr;
    return ended && code == kTerminated;
}

// The same protocol over inherited pipe handles, whose values go through QV_STEP_CHANNEL;
// the child is ended with TerminateProcess.
class SteppedChild {
  public:
    // Runs the program `argv` (UTF-8) in the folder `dir`.
    SteppedChild(const std::vector<std::string>& argv, const std::filesystem::path& dir) {
        SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
        HANDLE childOut = nullptr, childIn = nullptr;
        if (!CreatePipe(&fromChild_, &childOut, &inherit, 0)) return;
        if (!CreatePipe(&childIn, &toChild_, &inherit, 0)) {
            CloseHandle(childOut);
            return;
        }
        SetHandleInformation(fromChild_, HANDLE_FLAG_INHERIT, 0);
        SetHandleInformation(toChild_, HANDLE_FLAG_INHERIT, 0);
        // The program's path is made whole before the child starts in another folder.
        std::wstring line = L"\"" + std::filesystem::absolute(widen(argv.at(0))).wstring() + L"\"";
        for (std::size_t i = 1; i < argv.size(); ++i) line += L" \"" + widen(argv[i]) + L"\"";
        const std::wstring channel = std::to_wstring(reinterpret_cast<intptr_t>(childOut)) + L"," +
                                     std::to_wstring(reinterpret_cast<intptr_t>(childIn));
        // The job's messages are not the test's output.
        HANDLE nul = CreateFileW(L"NUL", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                 &inherit, OPEN_EXISTING, 0, nullptr);
        STARTUPINFOW si{};
        si.cb = sizeof si;
        si.dwFlags = STARTF_USESTDHANDLES;
        si.hStdInput = nullptr;
        si.hStdOutput = nul;
        si.hStdError = nul;
        PROCESS_INFORMATION pi{};
        SetEnvironmentVariableW(L"QV_STEP_CHANNEL", channel.c_str());
        // A start refused by a busy system says nothing about the program: try again a few
        // times, and keep the system's error for the test's message if it never starts.
        for (int attempt = 0; attempt < 3 && !process_; ++attempt) {
            if (CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr,
                               dir.wstring().c_str(), &si, &pi)) {
                process_ = pi.hProcess;
                CloseHandle(pi.hThread);
                startError_ = 0;
            } else {
                startError_ = GetLastError();
            }
        }
        SetEnvironmentVariableW(L"QV_STEP_CHANNEL", nullptr);
        if (nul != INVALID_HANDLE_VALUE) CloseHandle(nul);
        CloseHandle(childOut);
        CloseHandle(childIn);
    }
    ~SteppedChild() {
        if (process_) kill();
        for (HANDLE h : {fromChild_, toChild_})
            if (h) CloseHandle(h);
    }
    SteppedChild(const SteppedChild&) = delete;
    SteppedChild& operator=(const SteppedChild&) = delete;

    // Lets the child run on to its next step, where it waits; false when it ended instead.
    bool nextStep() {
        DWORD n = 0;
        if (waiting_) {
            const char go = 'g';
            if (!WriteFile(toChild_, &go, 1, &n, nullptr) || n != 1) return false;
            waiting_ = false;
        }
        char byte = 0;
        waiting_ = ReadFile(fromChild_, &byte, 1, &n, nullptr) && n == 1;
        return waiting_;
    }
    // Ends the child where it stands; true when it was ended, not gone by itself.
    bool kill() { return terminateChild(process_); }
    // Lets the child run to its end; its exit code, -1 when it did not start.
    int finish() {
        int steps = 0;
        while (nextStep()) ++steps;
        steps_ = steps;
        if (!process_) return -1;
        WaitForSingleObject(process_, INFINITE);
        DWORD code = 0;
        GetExitCodeProcess(process_, &code);
        CloseHandle(process_);
        process_ = nullptr;
        return static_cast<int>(code);
    }
    // The steps finish() went through.
    int stepsToEnd() const { return steps_; }
    // The system's error code when the child could not be started, else 0.
    unsigned long startError() const { return startError_; }

  private:
    unsigned long startError_ = 0;
    HANDLE fromChild_ = nullptr;
    HANDLE toChild_ = nullptr;
    HANDLE process_ = nullptr;
    bool waiting_ = false;
    int steps_ = 0;
};

}  // namespace qv::testing
#endif
