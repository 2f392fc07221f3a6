/*
 * Runs one vell-sim command per process and turns its outcome into the exit status: 0 when it went
 * well, 1 with a line on standard error otherwise. Help and serve are handled here; other words go
 * to the client commands.
 */
#include "Simulator/Link/Link.h"
#include "Simulator/Tool/ClientCommands.h"
#include "Simulator/Tool/CommandLine.h"
#include "Simulator/Tool/Serve.h"

#include <fmt/format.h>

#include <string>
#include <vector>

namespace {

constexpr int kFailure = 1;

void printUsage() {
    fmt::print("usage: vell-sim serve [--scenario FILE]\n{}", vell::sim::clientCommandUsage());
}

int fail(const std::string& message) {
    fmt::print(stderr, "vell-sim: {}\n", message);
    return kFailure;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return fail("no command (vell-sim help lists them)");
    const std::string command = argv[1];
    if (command == "help" || command == "--help") {
        printUsage();
        return 0;
    }
    // With a command alone, argc is 2 and both ends of the range meet, giving an empty list.
    const std::vector<std::string> words(argv + 2, argv + argc);
    try {
        if (command == "serve") {
            vell::sim::serve(vell::sim::parseCommandArguments(words, {"scenario"}, 0, 0));
            return 0;
        }
        // False means only that the name is unknown; a command that fails throws.
        if (!vell::sim::runClientCommand(command, words)) return fail("unknown command \"" + command + "\"");
        return 0;
    } catch (const std::exception& error) {
        return fail(error.what());
    }
}
