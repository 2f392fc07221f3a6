#include "Platform/Process/ChildProcess.h"

#include "Platform/Files/LastError.h"
#include "Platform/Files/OwnedFd.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <system_error>

extern char** environ;

namespace vell {

namespace {

struct Pipe {
    OwnedFd readEnd;
    OwnedFd writeEnd;
};

Pipe makePipe() {
    std::array<int, 2> ends{};
    if (::pipe2(ends.data(), O_CLOEXEC) != 0) throwLastError("pipe2");
    return {OwnedFd(ends[0]), OwnedFd(ends[1])};
}

pid_t spawn(const std::filesystem::path& executable, const std::vector<std::string>& arguments, const Pipe& output,
            const Pipe& error) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, output.writeEnd.get(), STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, error.writeEnd.get(), STDERR_FILENO);
    posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
    std::vector<char*> argv;
    std::string path = executable.string();
    argv.push_back(path.data());
    std::vector<std::string> words = arguments;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    const int failure = posix_spawn(&pid, path.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (failure != 0) throw std::system_error(failure, std::generic_category(), "Couldn't run " + path);
    return pid;
}

// Reads both outputs until both close, keeping up to `limit` bytes of each.
void drain(OwnedFd& output, OwnedFd& error, std::size_t limit, ChildProcessResult& result) {
    std::array<char, 16384> buffer{};
    while (output || error) {
        std::array<pollfd, 2> watched{{{output.get(), POLLIN, 0}, {error.get(), POLLIN, 0}}};
        if (::poll(watched.data(), watched.size(), -1) < 0) {
            if (errno == EINTR) continue;
            throwLastError("poll");
        }
        for (std::size_t index = 0; index < watched.size(); ++index) {
            if (watched[index].revents == 0) continue;
            OwnedFd& end = index == 0 ? output : error;
            std::string& kept = index == 0 ? result.standardOutput : result.standardError;
            const ssize_t count = ::read(end.get(), buffer.data(), buffer.size());
            if (count < 0 && errno == EINTR) continue;
            if (count <= 0) {
                end.reset();
                continue;
            }
            const std::size_t room = limit - std::min(limit, kept.size());
            kept.append(buffer.data(), std::min(room, static_cast<std::size_t>(count)));
        }
    }
}

void await(pid_t pid, ChildProcessResult& result) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) throwLastError("waitpid");
    }
    result.exited = WIFEXITED(status);
    result.status = result.exited ? WEXITSTATUS(status) : WTERMSIG(status);
}

}  // namespace

ChildProcessResult runChildProcess(const std::filesystem::path& executable, const std::vector<std::string>& arguments,
                                   std::size_t outputLimit) {
    Pipe output = makePipe();
    Pipe error = makePipe();
    const pid_t pid = spawn(executable, arguments, output, error);
    output.writeEnd.reset();
    error.writeEnd.reset();
    ChildProcessResult result;
    drain(output.readEnd, error.readEnd, outputLimit, result);
    await(pid, result);
    return result;
}

}  // namespace vell
