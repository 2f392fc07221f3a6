/*
 * Carries out the repair actions by running command-line tools and deleting files at a given set
 * of locations. Each asynchronous action passes a private list of blocking steps to one shared
 * coroutine, which moves to the worker pool and runs them there in order. Clearing the caches
 * stays outside that path and works directly on the calling thread. Failures travel as exceptions,
 * except those from quitting a process, which are swallowed so that the following steps still run.
 */
#include "Vell/App/MaintenanceTools.h"

#include "Platform/Bundle/Bundle.h"
#include "Platform/Concurrency/GlobalQueue.h"
#include "Platform/Defaults/PreferencesLocation.h"
#include "Platform/Files/UserFolders.h"
#include "Platform/Process/ChildProcess.h"
#include "Vell/Foundation/Constants.h"

#include <algorithm>
#include <stdexcept>

namespace vell {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kControlCenterDomain = "com.apple.controlcenter";
constexpr std::string_view kImageCacheFolderName = "com.dravik.vell";

// A name that stands for exactly one entry inside its folder.
bool isSingleFolderName(const std::string& name) {
    // Joined to the caches folder, an empty name or "." would mean that folder itself, and ".."
    // its parent.
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

}  // namespace

MaintenanceTools::Locations MaintenanceTools::standardLocations() {
    const Constants& constants = Constants::main();
    // A bundle without an identifier gives an empty string here, which clearCaches later refuses.
    return {Constants::toolPath(constants.killallExecutableURL()),
            Constants::toolPath(constants.tccutilExecutableURL()),
            preferencesDirectory(), cachesDirectory(), Bundle::main().identifier().value_or("")};
}

void MaintenanceTools::run(const fs::path& executablePath, const std::vector<std::string>& arguments) {
    const ChildProcessResult result = runChildProcess(executablePath, arguments, kOutputLimit);
    // Both tests are needed: a process ended by a signal has not exited, and its status is then
    // the signal's number.
    if (result.exited && result.status == 0) return;
    throw ToolError(executablePath.filename().string(), result.status,
                    result.standardOutput + "\n" + result.standardError);
}

void MaintenanceTools::quitProcess(const std::string& name) const {
    try {
        run(locations_.killall, {name});
    } catch (const std::exception&) {
        // The process may not be running; the reset goes on either way.
    }
}

void MaintenanceTools::removeControlCenterPreferences() const {
    // A file that is already missing is no error for fs::remove, so the reset can be repeated.
    fs::remove(locations_.preferences / (std::string(kControlCenterDomain) + ".plist"));
    const fs::path byHost = locations_.preferences / "ByHost";
    if (!fs::is_directory(byHost)) return;
    // The matches are gathered first, as deleting entries while the directory is being listed
    // leaves it open what the iterator still sees.
    std::vector<fs::path> doomed;
    for (const fs::directory_entry& entry : fs::directory_iterator(byHost)) {
        const std::string name = entry.path().filename().string();
        if (!name.starts_with('.') && name.starts_with(kControlCenterDomain)) doomed.push_back(entry.path());
    }
    for (const fs::path& entry : doomed) fs::remove_all(entry);
}

// The tools are taken by value, so the coroutine keeps its own copy and still works if the object
// it was called on is gone before the steps run.
Task<void> MaintenanceTools::onWorkerPool(MaintenanceTools tools, void (MaintenanceTools::*steps)() const) {
    co_await hopTo(GlobalQueue::userInitiated());
    (tools.*steps)();
}

Task<void> MaintenanceTools::resetControlCenter() const {
    return onWorkerPool(*this, &MaintenanceTools::resetControlCenterSteps);
}

Task<void> MaintenanceTools::resetMenuBarLayoutPositions() const {
    return onWorkerPool(*this, &MaintenanceTools::resetMenuBarLayoutPositionsSteps);
}

Task<void> MaintenanceTools::resetPermissions() const {
    return onWorkerPool(*this, &MaintenanceTools::resetPermissionsSteps);
}

void MaintenanceTools::resetControlCenterSteps() const {
    quitProcess("ControlCenter");
    removeControlCenterPreferences();
}

void MaintenanceTools::resetMenuBarLayoutPositionsSteps() const {
    quitProcess("ControlCenter");
    // The daemon holds preferences in memory, so it is stopped before the files go; otherwise it
    // could keep serving the old values.
    quitProcess("cfprefsd");
    removeControlCenterPreferences();
}

void MaintenanceTools::resetPermissionsSteps() const {
    run(locations_.tccutil, {"reset", "Accessibility", locations_.bundleIdentifier});
    run(locations_.tccutil, {"reset", "ScreenCapture", locations_.bundleIdentifier});
}

void MaintenanceTools::clearCaches() const {
    std::vector<std::string> names = {locations_.bundleIdentifier};
    // The comparison minds case: an identifier "com.dravik.Vell" differs and puts two names on the
    // list. Where the file system ignores case both mean one folder, and the second pass finds
    // nothing and skips it.
    if (locations_.bundleIdentifier != kImageCacheFolderName) names.emplace_back(kImageCacheFolderName);
    // The names are checked in a loop of their own, so a bad second name is caught before the
    // first folder is deleted.
    for (const std::string& name : names) {
        if (!isSingleFolderName(name)) {
            throw std::invalid_argument("Refusing to clear the caches folder \"" + name +
                                        "\": it is not a single folder name inside the caches folder.");
        }
    }
    for (const std::string& name : names) {
        const fs::path folder = locations_.caches / name;
        // A symbolic link is removed as itself; remove_all never follows one.
        if (fs::symlink_status(folder).type() != fs::file_type::not_found) fs::remove_all(folder);
    }
}

}  // namespace vell
