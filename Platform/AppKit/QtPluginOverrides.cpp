/*
 * Filters the argument list in place, then the environment, gathering the names of what it removed
 * from both in one list.
 */
#include "Platform/AppKit/QtPluginOverrides.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <string_view>

namespace vell {

namespace {

constexpr std::array<std::string_view, 2> kArguments = {"-platformpluginpath", "-plugin"};
constexpr std::array<const char*, 3> kVariables = {"QT_PLUGIN_PATH", "QT_QPA_PLATFORM_PLUGIN_PATH",
                                                   "QT_QPA_GENERIC_PLUGINS"};

void noteOnce(std::vector<std::string>& removed, std::string name) {
    if (std::find(removed.begin(), removed.end(), name) == removed.end()) removed.push_back(std::move(name));
}

}  // namespace

std::vector<std::string> removeQtPluginOverrides(int& argc, char** argv) {
    std::vector<std::string> removed;
    int kept = std::min(argc, 1);  // the program's name stays
    for (int index = 1; index < argc; ++index) {
        std::string_view argument = argv[index];
        // Only the local view loses a dash, so "--plugin" matches and is reported as "-plugin",
        // while an argument that is kept stays as typed.
        if (argument.starts_with("--")) argument.remove_prefix(1);
        if (std::find(kArguments.begin(), kArguments.end(), argument) != kArguments.end()) {
            noteOnce(removed, std::string(argument));
            // When the option is the last word, this steps past the end and the loop simply stops.
            ++index;  // its value goes with it
            continue;
        }
        argv[kept++] = argv[index];
    }
    argc = kept;
    // Keeps the list null-terminated at its new length: "app -plugin x file" shrinks from four
    // arguments to two, and the null takes the third place.
    argv[argc] = nullptr;
    for (const char* variable : kVariables) {
        if (!std::getenv(variable)) continue;
        ::unsetenv(variable);
        noteOnce(removed, variable);
    }
    return removed;
}

}  // namespace vell
