#include "Platform/Bundle/Bundle.h"
#include "Platform/Process/Spawn.h"

#include <unistd.h>

#include <cstdio>
#include <system_error>

// The system's open command as the relaunch calls it, with an application bundle's path as its one argument: it
// starts the bundle's executable apart from itself, in a session of its own with the caller's environment, and
// ends at once.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("open: usage: open APPLICATION (exactly one argument)\n", stderr);
        return 1;
    }
    const std::optional<vell::Bundle> bundle = vell::Bundle::at(argv[1]);
    const std::optional<std::string> executable = bundle ? bundle->infoString("CFBundleExecutable") : std::nullopt;
    if (!executable) {
        std::fprintf(stderr, "open: %s is no application bundle\n", argv[1]);
        return 1;
    }
    try {
        vell::spawnChild({.executable = bundle->executablesPath() / *executable,
                          .environment = vell::currentProcessEnvironment(),
                          .standardOutput = STDOUT_FILENO,
                          .standardError = STDERR_FILENO,
                          .grouping = vell::ChildGrouping::newSession});
    } catch (const std::system_error& error) {
        std::fprintf(stderr, "open: %s cannot start: %s\n", argv[1], error.what());
        return 1;
    }
    return 0;
}
