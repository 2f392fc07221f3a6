#pragma once

#include "tests/Support/FileContents.h"
#include "tests/Support/RunLoopWait.h"
#include "tests/Support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

namespace vell::test {

// Waits, in real time and within a bound that fails the test, for something another process or thread does;
// virtual time does not move meanwhile, so nothing a test decides depends on how long that took.
template <class Done>
bool waitInRealTime(Done&& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// Tiny programs for the tests to run as real children, written into a temporary folder of their own.
class ScriptFolder {
public:
    // A /bin/sh script of that name with `body` after the interpreter line, executable unless told otherwise.
    std::filesystem::path script(const std::string& name, const std::string& body, bool executable = true) const {
        const std::filesystem::path path = folder.path() / name;
        writeFile(path, "#!/bin/sh\n" + body + "\n");
        std::filesystem::permissions(path, executable ? std::filesystem::perms(0755) : std::filesystem::perms(0644));
        return path;
    }

    // Where a script that runs `recordPid(name)` writes its process identifier. The shell's own echo writes it, in
    // one write: a script that forked a tool for it could leave that tool behind as a grandchild.
    std::filesystem::path pidFile(const std::string& name) const { return folder.path() / (name + ".pid"); }
    std::string recordPid(const std::string& name) const { return "echo $$ > '" + pidFile(name).string() + "'"; }

    // The identifier the script named `name` recorded, once it has, running `loop` meanwhile; the test fails
    // when it never does.
    pid_t recordedPid(RunLoop& loop, const std::string& name) const {
        std::string text;
        const bool recorded = runUntil(loop, [&] {
            std::error_code missing;
            if (!std::filesystem::exists(pidFile(name), missing)) return false;
            text = readFile(pidFile(name));
            return text.ends_with('\n');
        });
        EXPECT_TRUE(recorded) << name << " never recorded its process identifier";
        return recorded ? static_cast<pid_t>(std::stol(text)) : -1;
    }

    TemporaryFolder folder{"automation-programs"};
};

// Whether the child has ended (a zombie not yet reaped, or reaped and gone), without reaping it.
inline bool childHasEnded(pid_t pid) {
    siginfo_t info{};
    if (::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) < 0) return true;
    return info.si_pid == pid;
}

// Whether the process is gone for good: reaped by whoever waits for it.
inline bool processIsGone(pid_t pid) { return ::kill(pid, 0) != 0 && errno == ESRCH; }

}  // namespace vell::test
