#pragma once

#include "Platform/Concurrency/Task.h"
#include "Vell/App/MaintenanceToolError.h"

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

namespace vell {

// The repair actions of the settings' Tools pane: they restart Control Center, remove its stored preferences,
// clear the application's caches and take back its privacy permissions, through command-line tools run as child
// processes and files removed in the user's folders. The asynchronous actions run their steps one after another
// on the worker pool; whoever awaits them resumes on its own executor. A failure is thrown: ToolError for a tool
// that failed, the file system's own error (std::filesystem::filesystem_error) for a file that could not be
// listed or removed, and nothing already removed comes back.
//
//   co_await MaintenanceTools().resetControlCenter();
class MaintenanceTools {
public:
    using ToolError = MaintenanceToolError;

    // What each tool holds back of one output stream.
    static constexpr std::size_t kOutputLimit = 65536;

    // Where the actions act: the tools they run, the Preferences folder (with ByHost inside), the caches folder
    // and the application's bundle identifier.
    struct Locations {
        std::filesystem::path killall;
        std::filesystem::path tccutil;
        std::filesystem::path preferences;
        std::filesystem::path caches;
        std::string bundleIdentifier;
    };

    // The tools named by the Info.plist, the user's Preferences and caches folders, and the main bundle's identifier.
    static Locations standardLocations();

    explicit MaintenanceTools(Locations locations = standardLocations()) : locations_(std::move(locations)) {}

    // Quits Control Center (its absence is no failure) and removes its preferences.
    Task<void> resetControlCenter() const;
    // Quits Control Center and the preferences daemon (neither's absence is a failure) and removes Control
    // Center's preferences, where the system keeps the menu bar's item positions.
    Task<void> resetMenuBarLayoutPositions() const;
    // Removes the caches folders named by the bundle identifier and, when that differs, "com.dravik.vell" (the
    // item images): each a direct child of the caches folder, removed without following a symbolic link. A name
    // that is empty, "." or "..", or holds a "/", is refused with std::invalid_argument before anything is removed.
    // Runs on the caller's thread.
    void clearCaches() const;
    // Takes back the Accessibility and then the Screen Capture permission; the first failure stops it.
    Task<void> resetPermissions() const;

    // Runs the executable with the arguments as a child process and waits for it, on the calling thread. Throws
    // ToolError unless it exits with status 0, and std::system_error when it cannot be started.
    static void run(const std::filesystem::path& executablePath, const std::vector<std::string>& arguments);

private:
    // Runs the steps of an action on the worker pool, with a copy of the tools made when the action is called.
    static Task<void> onWorkerPool(MaintenanceTools tools, void (MaintenanceTools::*steps)() const);
    void resetControlCenterSteps() const;
    void resetMenuBarLayoutPositionsSteps() const;
    void resetPermissionsSteps() const;
    // Removes "com.apple.controlcenter.plist" from the Preferences folder and every entry of ByHost whose name
    // begins with "com.apple.controlcenter" (hidden ones skipped), in listing order; the first failure is thrown.
    void removeControlCenterPreferences() const;
    // Runs killall with the process name, ignoring its failure.
    void quitProcess(const std::string& name) const;

    Locations locations_;
};

}  // namespace vell
