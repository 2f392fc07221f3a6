/*
 * Runs the built tool as a child process and hands back its exit status with both output streams.
 * The arguments become the pointer array that posix_spawn takes, the child's streams are
 * redirected into two files in the scratch directory, and those files are read once the child has
 * ended.
 */
#include "tests/Platform/Defaults/DefaultsCommand.h"

#include "tests/Platform/Defaults/PreferencesFixture.h"

#include <cstdlib>
#include <fcntl.h>
#include <spawn.h>
#include <stdexcept>
#include <sys/wait.h>

extern char** environ;

namespace vell::test {

namespace {

std::filesystem::path toolPath() {
    const char* buildDirectory = std::getenv("VELL_BUILD_DIR");
    if (buildDirectory == nullptr) {
        throw std::runtime_error("VELL_BUILD_DIR is not set");
    }
    return std::filesystem::path(buildDirectory) / "bin" / "defaults";
}

}  // namespace

CommandResult runDefaultsCommand(const std::filesystem::path& scratch, const std::vector<std::string>& arguments) {
    const std::filesystem::path tool = toolPath();
    const std::filesystem::path outPath = scratch / "defaults.out";
    const std::filesystem::path errPath = scratch / "defaults.err";

    std::vector<std::string> argv{tool.string()};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    std::vector<char*> argvPointers;
    // The pointers lead into the strings of argv, so argv must not grow or go away until
    // posix_spawn has returned.
    for (std::string& argument : argv) {
        argvPointers.push_back(argument.data());
    }
    argvPointers.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t child = 0;
    const int spawnError = posix_spawn(&child, tool.c_str(), &actions, nullptr, argvPointers.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawnError != 0) {
        throw std::runtime_error("cannot run " + tool.string());
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // A child ended by a signal has no exit code and is reported as -1, which WEXITSTATUS, giving
    // 0 to 255, cannot produce.
    return CommandResult{WIFEXITED(status) ? WEXITSTATUS(status) : -1, readFile(outPath), readFile(errPath)};
}

}  // namespace vell::test
