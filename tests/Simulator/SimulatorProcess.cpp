#include "tests/Simulator/SimulatorProcess.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <stdexcept>

extern char** environ;

namespace vell::sim::test {

namespace {

// How long a starting simulator may take before the test gives up on it.
constexpr int kStartLimitMs = 20000;

std::filesystem::path vellSimExecutable() {
    const char* build = std::getenv("VELL_BUILD_DIR");
    if (!build) throw std::runtime_error("VELL_BUILD_DIR is not set");
    return std::filesystem::path(build) / "bin" / "vell-sim";
}

std::vector<std::string> environmentWith(const std::map<std::string, std::string>& additions) {
    std::vector<std::string> entries;
    for (char** entry = environ; *entry; ++entry) {
        const std::string text = *entry;
        if (!additions.contains(text.substr(0, text.find('=')))) entries.push_back(text);
    }
    for (const auto& [name, value] : additions) entries.push_back(name + "=" + value);
    return entries;
}

std::vector<char*> pointersTo(std::vector<std::string>& strings) {
    std::vector<char*> pointers;
    for (auto& text : strings) pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
}

// Starts vell-sim with its standard output and error on the returned pipes.
pid_t spawnVellSim(const std::vector<std::string>& arguments, const std::map<std::string, std::string>& environment,
                   std::array<int, 2>& outputs) {
    int out[2];
    int err[2];
    if (pipe(out) != 0 || pipe(err) != 0) throw std::runtime_error("pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addclose(&actions, err[0]);
    std::vector<std::string> words = {vellSimExecutable().string()};
    words.insert(words.end(), arguments.begin(), arguments.end());
    auto environmentEntries = environmentWith(environment);
    pid_t pid = -1;
    const int result = posix_spawn(&pid, words[0].c_str(), &actions, nullptr, pointersTo(words).data(),
                                   pointersTo(environmentEntries).data());
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    close(err[1]);
    if (result != 0) throw std::runtime_error("cannot start " + words[0]);
    outputs = {out[0], err[0]};
    return pid;
}

// Reads both pipes until the program closes them, or until `until` is found in standard output.
void readOutputs(std::array<int, 2> fds, ProgramResult& result, const std::string& until = {}, int limitMs = -1) {
    std::array<pollfd, 2> polls = {pollfd{fds[0], POLLIN, 0}, pollfd{fds[1], POLLIN, 0}};
    int open = 2;
    while (open > 0) {
        if (!until.empty() && result.out.find(until) != std::string::npos) return;
        if (poll(polls.data(), polls.size(), limitMs) <= 0) return;
        for (std::size_t index = 0; index < polls.size(); ++index) {
            if (polls[index].fd < 0 || !(polls[index].revents & (POLLIN | POLLHUP))) continue;
            char buffer[4096];
            const ssize_t count = read(polls[index].fd, buffer, sizeof buffer);
            if (count <= 0) {
                polls[index].fd = -1;
                --open;
                continue;
            }
            (index == 0 ? result.out : result.err).append(buffer, static_cast<std::size_t>(count));
        }
    }
}

int waitForExit(pid_t pid) {
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

ProgramResult runVellSim(const std::vector<std::string>& arguments, const std::map<std::string, std::string>& environment) {
    std::array<int, 2> outputs{};
    const pid_t pid = spawnVellSim(arguments, environment, outputs);
    ProgramResult result;
    readOutputs(outputs, result);
    close(outputs[0]);
    close(outputs[1]);
    result.status = waitForExit(pid);
    return result;
}

SimulatorProcess::SimulatorProcess(const std::vector<std::string>& serveArguments) {
    std::string pattern = (std::filesystem::temp_directory_path() / "vell-sim-test-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp");
    directory_ = pattern;
    std::vector<std::string> arguments = {"serve"};
    arguments.insert(arguments.end(), serveArguments.begin(), serveArguments.end());
    std::array<int, 2> outputs{};
    pid_ = spawnVellSim(arguments, {{"VELL_SIM_SOCKET", socket().string()}}, outputs);
    ProgramResult started;
    readOutputs(outputs, started, "serving on", kStartLimitMs);
    close(outputs[0]);
    close(outputs[1]);
    if (started.out.find("serving on") == std::string::npos) {
        stop();
        throw std::runtime_error("vell-sim did not start: " + started.err);
    }
}

SimulatorProcess::~SimulatorProcess() {
    stop();
    std::error_code ignored;
    std::filesystem::remove_all(directory_, ignored);
}

ProgramResult SimulatorProcess::run(const std::vector<std::string>& arguments) const {
    return runVellSim(arguments, {{"VELL_SIM_SOCKET", socket().string()}});
}

int SimulatorProcess::stop() {
    if (pid_ < 0) return -1;
    kill(pid_, SIGTERM);
    const int status = waitForExit(pid_);
    pid_ = -1;
    return status;
}

}  // namespace vell::sim::test
