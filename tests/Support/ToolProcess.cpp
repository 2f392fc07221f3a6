/*
 * Starts a built tool as a child process with its standard output and error on two pipes, then
 * reads, waits for or stops it. The constructor keeps the read ends in outputs_, which
 * readWhatIsWritten drains for both readOutputs and wait. The other shared state is pid_: poll
 * reaps the child and sets it to -1, after which wait and stop return at once. runTool reads both
 * outputs to their end before it waits, because wait discards standard output.
 */
#include "tests/Support/ToolProcess.h"

#include "tests/Support/BuildTree.h"

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string_view>
#include <stdexcept>

extern char** environ;

namespace vell::test {

namespace {

// An inherited variable that is also among the additions is left out first, so the added value is
// the only one: with HOME=/x added, HOME=/a is dropped and HOME=/x appended.
std::vector<std::string> environmentWith(const std::map<std::string, std::string>& additions) {
    std::vector<std::string> entries;
    for (char** entry = environ; *entry; ++entry) {
        const std::string text = *entry;
        if (!additions.contains(text.substr(0, text.find('=')))) entries.push_back(text);
    }
    for (const auto& [name, value] : additions) entries.push_back(name + "=" + value);
    return entries;
}

// The pointers lead into the strings themselves, which must outlive them unchanged. The null at
// the end marks where the list stops.
std::vector<char*> pointersTo(std::vector<std::string>& strings) {
    std::vector<char*> pointers;
    for (auto& text : strings) pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
}

// Starts `words` with its standard output and error on the write ends of the pipes `out` and `err`; -1 when it
// cannot start.
pid_t spawnWritingTo(std::vector<std::string> words, std::vector<std::string> environment, const int (&out)[2],
                     const int (&err)[2]) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addclose(&actions, err[0]);
    pid_t pid = -1;
    const int result =
        posix_spawn(&pid, words[0].c_str(), &actions, nullptr, pointersTo(words).data(), pointersTo(environment).data());
    posix_spawn_file_actions_destroy(&actions);
    return result == 0 ? pid : -1;
}

}  // namespace

ToolProcess::ToolProcess(const std::string& tool, const std::vector<std::string>& arguments,
                         const std::map<std::string, std::string>& environment) {
    std::vector<std::string> words = {builtTool(tool).string()};
    words.insert(words.end(), arguments.begin(), arguments.end());
    int out[2];
    int err[2];
    if (pipe(out) != 0 || pipe(err) != 0) throw std::runtime_error("pipe");
    pid_ = spawnWritingTo(words, environmentWith(environment), out, err);
    // While this process held a write end, reading would never reach the end of the output, even
    // after the child had exited.
    close(out[1]);
    close(err[1]);
    outputs_ = {out[0], err[0]};
    if (pid_ < 0) {
        // The destructor does not run when the constructor throws, so the read ends are closed
        // here.
        closeOutputs();
        throw std::runtime_error("cannot start " + words[0]);
    }
}

ToolProcess::~ToolProcess() {
    closeOutputs();
    stop();
}

ToolResult ToolProcess::readOutputs(const std::string& until, int limitMs) {
    ToolResult result;
    const auto keep = [&](std::size_t output, std::string_view text) { (output == 0 ? result.out : result.err).append(text); };
    while (outputs_[0] >= 0 || outputs_[1] >= 0) {
        // The whole text so far is searched, so a marker split over two reads ("rea", then "dy")
        // is still found.
        if (!until.empty() && result.out.find(until) != std::string::npos) break;
        if (!readWhatIsWritten(limitMs, keep)) break;
    }
    closeOutputs();
    return result;
}

// A child that writes more than a pipe holds (a sanitizer's report as it exits) would block on the pipe while this
// waits for it: what it writes is read meanwhile, its errors passed on to this process's so that they are seen.
int ToolProcess::wait() {
    if (pid_ < 0) return -1;
    const auto passOnErrors = [](std::size_t output, std::string_view text) {
        if (output == 1) std::fwrite(text.data(), 1, text.size(), stderr);
    };
    for (;;) {
        if (const std::optional<int> status = poll()) return *status;
        readWhatIsWritten(50, passOnErrors);
    }
}

bool ToolProcess::readWhatIsWritten(int limitMs, const std::function<void(std::size_t, std::string_view)>& take) {
    // The system's poll ignores negative descriptors. With both outputs closed it just waits out
    // the limit, so readOutputs checks that one is open before it calls this without a limit.
    std::array<pollfd, 2> polls = {pollfd{outputs_[0], POLLIN, 0}, pollfd{outputs_[1], POLLIN, 0}};
    if (::poll(polls.data(), polls.size(), limitMs) <= 0) return false;
    for (std::size_t output = 0; output < polls.size(); ++output) {
        // A pipe that is closed and empty may report POLLHUP alone; it must still be read, since
        // the read of 0 bytes is what closes it here.
        if (polls[output].fd < 0 || !(polls[output].revents & (POLLIN | POLLHUP))) continue;
        char buffer[4096];
        const ssize_t count = read(polls[output].fd, buffer, sizeof buffer);
        if (count <= 0) {
            close(outputs_[output]);
            outputs_[output] = -1;
        } else {
            take(output, std::string_view(buffer, static_cast<std::size_t>(count)));
        }
    }
    return true;
}

std::optional<int> ToolProcess::poll() {
    if (pid_ < 0) return -1;
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == 0) return std::nullopt;
    // Once reaped, the number may be given to another process, so it is forgotten before stop
    // could signal it.
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int ToolProcess::stop() {
    if (pid_ < 0) return -1;
    kill(pid_, SIGTERM);
    return wait();
}

void ToolProcess::closeOutputs() {
    for (int& fd : outputs_) {
        if (fd >= 0) close(fd);
        fd = -1;
    }
}

ToolResult runTool(const std::string& tool, const std::vector<std::string>& arguments,
                   const std::map<std::string, std::string>& environment) {
    ToolProcess process(tool, arguments, environment);
    ToolResult result = process.readOutputs();
    result.status = process.wait();
    return result;
}

}  // namespace vell::test
