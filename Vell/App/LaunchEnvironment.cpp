/*
 * Clears out loader variables and Qt plug-in overrides at startup and reports what was set aside.
 * Both entry points take the same path: a platform helper returns the names it found, an empty
 * list ends in silence, and otherwise the names are joined into one warning line. They differ in
 * the remedy, since loader variables need a new start of the process while plug-in overrides are
 * taken out of the arguments in place.
 */
#include "Vell/App/LaunchEnvironment.h"

#include "Platform/AppKit/QtPluginOverrides.h"
#include "Platform/Log/SystemLog.h"
#include "Platform/Process/LoaderEnvironment.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace vell {

namespace {

std::string joined(const std::vector<std::string>& names) { return fmt::format("{}", fmt::join(names, ", ")); }

// Said before the platform, the logger and their threads exist: straight to the system log, and to whoever
// started the application from a terminal.
void say(LogLevel level, const std::string& message) {
    writeToSystemLog({level, "com.dravik.Vell", "LaunchEnvironment", message});
    std::fprintf(stderr, "Vell: %s\n", message.c_str());
}

}  // namespace

void startWithoutLoaderVariables(char** argv) {
    const std::vector<std::string> set = loaderVariablesInEffect();
    if (set.empty()) return;
    say(LogLevel::warning, "startWithoutLoaderVariables: ignoring " + joined(set) + " set for Vell; starting again without");
    restartWithoutLoaderVariables(argv);
    // Reached when the restart call comes back, which means it failed; errno then still holds its
    // reason.
    say(LogLevel::error, std::string("startWithoutLoaderVariables: cannot start again: ") + std::strerror(errno));
    std::exit(1);
}

void ignoreQtPluginOverrides(int& argc, char** argv) {
    const std::vector<std::string> removed = removeQtPluginOverrides(argc, argv);
    if (!removed.empty()) say(LogLevel::warning, "ignoreQtPluginOverrides: ignoring " + joined(removed) + " set for Vell");
}

}  // namespace vell
