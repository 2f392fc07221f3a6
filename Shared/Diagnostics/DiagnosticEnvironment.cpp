/*
 * Gathers the facts the diagnostic log states about its process from the bundle, the C library and
 * the kernel. Whatever the bundle lacks falls back to a fixed text, so a missing entry never stops
 * the log from being set up.
 */
#include "Shared/Diagnostics/DiagnosticEnvironment.h"

#include "Platform/Bundle/Bundle.h"
#include "Platform/Files/UserFolders.h"

#include <cerrno>

#include <sys/utsname.h>

namespace vell {

namespace {

std::string systemVersionText() {
    utsname names{};
    if (::uname(&names) != 0) return DiagnosticEnvironment::kUnknown;
    return std::string(names.sysname) + " " + names.release;
}

}  // namespace

std::filesystem::path defaultLogDirectory() {
    // The home directory is looked up even when the variable is set, because the argument of
    // value_or is evaluated first.
    const auto state = absoluteEnvironmentPath("XDG_STATE_HOME").value_or(homeDirectory() / ".local" / "state");
    return state / "Vell" / "Logs";
}

DiagnosticEnvironment DiagnosticEnvironment::forBundle(const Bundle& bundle) {
    DiagnosticEnvironment environment;
    // An empty identifier counts as missing and leaves the fallback subsystem; the version entries
    // below replace only absent values.
    if (auto identifier = bundle.identifier(); identifier && !identifier->empty()) environment.subsystem = *identifier;
    environment.processName = program_invocation_short_name;
    environment.shortVersion = bundle.infoString("CFBundleShortVersionString").value_or(kUnknown);
    environment.bundleVersion = bundle.infoString("CFBundleVersion").value_or(kUnknown);
    environment.commit = bundle.infoString("GitCommitSHA").value_or(kUnknown);
    environment.systemVersion = systemVersionText();
    environment.logDirectory = defaultLogDirectory();
    return environment;
}

DiagnosticEnvironment DiagnosticEnvironment::current() { return forBundle(Bundle::main()); }

}  // namespace vell
