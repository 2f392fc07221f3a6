/*
 * Waits on child processes with `poll` on their descriptors, so that a hanging child costs a test
 * no more than the bound.
 */
#include "tests/Platform/XPC/Support/ChildProcess.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace vell::test {

namespace {

bool becomesReadable(int fd, std::chrono::milliseconds bound) {
    pollfd watched{fd, POLLIN, 0};
    return ::poll(&watched, 1, static_cast<int>(bound.count())) == 1;
}

}  // namespace

bool waitForReadiness(const xpc::StartedService& process, std::chrono::milliseconds bound) {
    char byte = 0;
    // A closed pipe also wakes `poll`, but `read` then returns 0 bytes, which gives false.
    return becomesReadable(process.readiness.get(), bound) && ::read(process.readiness.get(), &byte, 1) == 1;
}

std::optional<int> waitForExit(const xpc::StartedService& process, std::chrono::milliseconds bound) {
    if (!becomesReadable(process.process.get(), bound)) return std::nullopt;
    int status = 0;
    // The pidfd is readable once the process has ended, so this `waitpid` does not block.
    if (::waitpid(process.pid, &status, 0) != process.pid || !WIFEXITED(status)) return std::nullopt;
    return WEXITSTATUS(status);
}

void terminate(const xpc::StartedService& process) {
    ::kill(process.pid, SIGKILL);
    ::waitpid(process.pid, nullptr, 0);
}

}  // namespace vell::test
