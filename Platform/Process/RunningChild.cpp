/*
 * Runs a child with its two outputs on pipes and gathers what it writes and how it ended.
 * Collecting drains both pipes until they close and only then reaps, so a child waiting on a full
 * pipe can still finish. A mutex and the reaped mark keep signalGroup from signalling once the
 * child has been reaped.
 */
#include "Platform/Process/RunningChild.h"

#include "Platform/Files/LastError.h"
#include "Platform/Process/Pipe.h"

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <csignal>

namespace vell {

std::shared_ptr<RunningChild> RunningChild::start(SpawnRequest request) {
    Pipe output = Pipe::make();
    Pipe error = Pipe::make();
    request.standardOutput = output.writeEnd.get();
    request.standardError = error.writeEnd.get();
    const pid_t pid = spawnChild(request);
    // This process's write ends close on return; if one stayed open, readOutputs would never see
    // the end of that pipe.
    return std::make_shared<RunningChild>(pid, std::move(output.readEnd), std::move(error.readEnd));
}

ChildProcessResult RunningChild::collect(std::size_t limit) {
    ChildProcessResult result;
    readOutputs(limit, result);
    reap(result);
    return result;
}

void RunningChild::readOutputs(std::size_t limit, ChildProcessResult& result) {
    std::array<char, 16384> buffer{};
    while (output_ || error_) {
        std::array<pollfd, 2> watched{{{output_.get(), POLLIN, 0}, {error_.get(), POLLIN, 0}}};
        if (::poll(watched.data(), watched.size(), -1) < 0) {
            if (errno == EINTR) continue;
            throwLastError("poll");
        }
        for (std::size_t index = 0; index < watched.size(); ++index) {
            if (watched[index].revents == 0) continue;
            OwnedFd& end = index == 0 ? output_ : error_;
            std::string& kept = index == 0 ? result.standardOutput : result.standardError;
            const ssize_t count = ::read(end.get(), buffer.data(), buffer.size());
            if (count < 0 && errno == EINTR) continue;
            if (count <= 0) {
                end.reset();
                continue;
            }
            // Clamped so that the unsigned subtraction cannot wrap: with a limit of 10 and 8 bytes
            // kept, a read of 5 adds 2 and later reads add none.
            const std::size_t room = limit - std::min(limit, kept.size());
            kept.append(buffer.data(), std::min(room, static_cast<std::size_t>(count)));
        }
    }
}

void RunningChild::reap(ChildProcessResult& result) {
    // Wait for the end without reaping, so that the identifier stays the child's until the mark says it is gone.
    siginfo_t ended{};
    while (::waitid(P_PID, static_cast<id_t>(pid_), &ended, WEXITED | WNOWAIT) < 0) {
        if (errno != EINTR) throwLastError("waitid");
    }
    // Taken only now, so that signalGroup is not held up while the child runs; the child has
    // already ended, so waitpid does not wait long.
    std::lock_guard lock(reapMutex_);
    int status = 0;
    while (::waitpid(pid_, &status, 0) < 0) {
        if (errno != EINTR) throwLastError("waitpid");
    }
    reaped_ = true;
    result.exited = WIFEXITED(status);
    result.status = result.exited ? WEXITSTATUS(status) : WTERMSIG(status);
}

void RunningChild::signalGroup(int signal) {
    std::lock_guard lock(reapMutex_);
    // The negated number addresses a whole process group; after the reap the system may give the
    // number to another process.
    if (!reaped_) ::kill(-pid_, signal);
}

}  // namespace vell
