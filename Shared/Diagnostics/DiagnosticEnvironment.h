#pragma once

#include <filesystem>
#include <string>

namespace vell {

class Bundle;

// What the diagnostic log needs to know about its process: the system-log subsystem, what the file header
// says about the process, and where the log files live. Made from the running process, or by a test.
struct DiagnosticEnvironment {
    static constexpr const char* kFallbackSubsystem = "com.dravik.Vell";
    static constexpr const char* kUnknown = "unknown";

    std::string subsystem = kFallbackSubsystem;
    std::string processName;
    std::string shortVersion = kUnknown;  // "CFBundleShortVersionString"
    std::string bundleVersion = kUnknown;  // "CFBundleVersion"
    std::string commit = kUnknown;         // "GitCommitSHA"
    std::string systemVersion;
    std::filesystem::path logDirectory;

    // This process: its main bundle, its name, this machine's system and the user's log folder.
    static DiagnosticEnvironment current();

    // This process as though `bundle` were its main bundle.
    static DiagnosticEnvironment forBundle(const Bundle& bundle);
};

// The log folder of the user: $XDG_STATE_HOME/Vell/Logs, where XDG_STATE_HOME is ~/.local/state unless it is
// set to an absolute path.
std::filesystem::path defaultLogDirectory();

}  // namespace vell
