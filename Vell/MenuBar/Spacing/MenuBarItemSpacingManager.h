#pragma once

#include "Platform/Concurrency/Clock.h"
#include "Platform/Concurrency/Task.h"
#include "Platform/Defaults/UserDefaults.h"
#include "Platform/Workspace/RunningApplication.h"
#include "Platform/Workspace/Workspace.h"
#include "Shared/Diagnostics/DiagLog.h"
#include "Vell/Foundation/Defaults.h"
#include "Vell/Foundation/SimpleSemaphore.h"
#include "Vell/Items/MenuBarItem.h"
#include "Vell/MenuBar/Spacing/SpacingRelaunchStrategy.h"
#include "Vell/Vocabulary/SpacingApplyMode.h"

#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <system_error>
#include <variant>
#include <vector>

namespace vell {

class MenuBarItemReader;

// A tool that writes or applies the item spacing failed.
class MenuBarItemSpacingError : public std::runtime_error {
public:
    // The tool could not be started.
    struct ProcessRun {
        std::error_code error;
        bool operator==(const ProcessRun&) const = default;
    };
    // The tool ended other than by exiting with 0: its exit status, or the number of the signal that ended it.
    struct NonZeroExitStatus {
        int status;
        bool operator==(const NonZeroExitStatus&) const = default;
    };
    using Kind = std::variant<ProcessRun, NonZeroExitStatus>;

    MenuBarItemSpacingError(Kind kind, std::string command, std::vector<std::string> arguments);

    Kind kind;
    // The tool's name as logged: "defaults" or "launchctl".
    std::string command;
    std::vector<std::string> arguments;
};

// An application did not quit within the grace period.
struct AppNotTerminatedError : std::runtime_error {
    AppNotTerminatedError() : std::runtime_error("the application did not quit") {}
};

// An application was still running when it was about to be launched again.
struct RelaunchError : std::runtime_error {
    RelaunchError() : std::runtime_error("the application is still running") {}
};

// The workspace could not open an application bundle; the text is the workspace's.
struct ApplicationLaunchError : std::runtime_error {
    using std::runtime_error::runtime_error;
};


// What one applyOffset did.
struct SpacingApplyResult {
    // The relaunch wave ran.
    bool didRelaunch = false;
    // Bundle identifiers the wave restarted that run again.
    std::set<std::string> recovered;
    // Display names of the applications still missing after the wave and its fallback.
    std::vector<std::string> failed;

    bool operator==(const SpacingApplyResult&) const = default;
};

// The system-wide spacing of menu-bar items: the current host's global "NSStatusItemSpacing" and
// "NSStatusItemSelectionPadding", both 16 plus an offset in points. Applications read them when they start, so a
// change reaches their items only after a relaunch: in `relaunchApps` mode applyOffset restarts every
// application that owns a menu-bar item (the relaunch wave). Lives on the main thread.
class MenuBarItemSpacingManager {
public:
    struct Dependencies {
        // The current host's global domain, where the spacing is read; it is written through the defaults tool.
        UserDefaults& systemDefaults;
        // Where applications are asked to quit and opened again.
        Workspace& workspace;
        // The live menu-bar items, whose owners the wave restarts.
        MenuBarItemReader& items;
        // The user-defaults tool and launchctl.
        std::filesystem::path defaultsTool;
        std::filesystem::path launchctlTool;
        // The folders of the launch agents whose jobs are restarted with launchctl (the system's).
        std::vector<std::filesystem::path> launchAgentDirectories;
        // This application's, whose instances the wave never restarts.
        std::optional<std::string> ownBundleIdentifier;
    };

    static constexpr std::string_view kSpacingKey = "NSStatusItemSpacing";
    static constexpr std::string_view kSelectionPaddingKey = "NSStatusItemSelectionPadding";
    // The system's spacing, and padding, without an offset.
    static constexpr std::int64_t kDefaultSpacing = 16;
    // Seconds an application is given to quit before it is left running.
    static constexpr int quitGracePeriod = 5;
    // What is kept of a tool's standard error, in bytes.
    static constexpr std::size_t kToolErrorOutputLimit = 16'384;
    // How long the wave lets restarted applications settle before it looks which came back.
    static constexpr Duration kRelaunchSettlingWait = std::chrono::seconds(2);
    // How long, and how often, it looks for the ones that were missing after their fallback.
    static constexpr Duration kFallbackWaitLimit = std::chrono::seconds(2);
    static constexpr Duration kFallbackPollInterval = std::chrono::milliseconds(100);

    explicit MenuBarItemSpacingManager(Dependencies dependencies);
    virtual ~MenuBarItemSpacingManager() = default;
    MenuBarItemSpacingManager(const MenuBarItemSpacingManager&) = delete;
    MenuBarItemSpacingManager& operator=(const MenuBarItemSpacingManager&) = delete;

    // The offset applyOffset applies.
    int offset = 0;
    SpacingApplyMode spacingApplyMode = SpacingApplyMode::relaunchApps;

    // Whether the stored spacing is 16 plus `offset` and the padding equals it. A key that is missing, or holds
    // no integer, reads as 16: the system then spaces its items by default, so a first launch finds the offset 0
    // applied and asks nobody to relaunch anything.
    bool isSpacingApplied(int offset) const;

    // Writes both keys for `offset` through the defaults tool unless both hold it already, then in
    // `relaunchApps` mode runs the relaunch wave. One call at a time, first come first served; the offset is the
    // one set when the call's turn comes. Throws MenuBarItemSpacingError when a write fails (the wave then does
    // not run), or the cancellation of the wait for its turn (then nothing happens).
    virtual Task<SpacingApplyResult> applyOffset();

    // Runs the tool at the path with the arguments as given (no shell), this process's environment, no input
    // and its output discarded, awaited on the worker pool. Throws MenuBarItemSpacingError: processRun when it
    // cannot start; nonZeroExitStatus, after an ERROR line with its trimmed standard error, when it ends other
    // than by exiting with 0. `command` names the tool in both.
    Task<void> runCommand(std::string command, std::filesystem::path executable, std::vector<std::string> arguments);
    // Writes 16 + offset under the key through the user-defaults tool, for the current host's global domain.
    Task<void> writeSpacingDefault(int offset, std::string_view key);
    // Restarts the logged-in user's launchd job with the label through launchctl, ending a running instance.
    Task<void> kickstartLaunchdJob(std::string label);
    // The label of the launch agent that runs the executable, from the map built on the first lookup from the
    // launch-agent folders: an agent installed later is not seen until the next start.
    std::optional<std::string> launchdLabel(const std::filesystem::path& executable) const;
    // Asks the application to quit and waits up to the grace period on the continuous clock, polling every
    // 50 ms. Throws AppNotTerminatedError when it is still running then (it is never forced), or the
    // cancellation of the wait.
    Task<void> terminateApplication(RunningApplication application);
    // Opens the bundle with every switch off (not activated, not a recent item, no new instance, no prompt),
    // unless an application with the bundle identifier runs already. Throws ApplicationLaunchError when the
    // workspace cannot open it.
    Task<void> launchApplication(std::string bundlePath, std::string bundleID);
    // Restarts the application by the strategy. Throws what the mechanism throws, or RelaunchError when the
    // application is still running before the launch.
    Task<void> relaunch(RunningApplication application, std::string bundleID, SpacingRelaunchStrategy strategy);

    // How the wave restarts the application: the launchd job that runs its executable; left running when its
    // executable or bundle belongs to the system; quit and opened again by its bundle; else left running.
    SpacingRelaunchStrategy relaunchStrategy(const RunningApplication& application) const;
    // Restarts the owners of the items at once, lets them settle, retries the ones that vanished, and tells who
    // came back. Never throws.
    Task<SpacingApplyResult> runRelaunchWave(std::vector<MenuBarItem> items);
    // The localized name of the first running application with the bundle identifier, else the identifier.
    std::string displayName(const std::string& bundleID) const;

private:
    // One application the wave restarts.
    struct AppHandle {
        std::string bundleID;
        std::optional<std::string> bundleURL;  // its bundle when the wave started
        SpacingRelaunchStrategy strategy;
    };
    // The handles of the wave's applications, by their process before the wave.
    using AppHandles = std::map<ProcessID, AppHandle>;
    struct Verification {
        std::set<std::string> stillMissing;
        std::set<std::string> declined;
    };

    Task<SpacingApplyResult> applyOffsetHoldingTurn();
    // The key's integer, or 16.
    std::int64_t storedSpacingValue(std::string_view key) const;
    Task<void> relaunchAll(const AppHandles& handles);
    Task<Verification> verifyRelaunchWave(const AppHandles& handles);
    Task<void> fallbackRelaunch(AppHandle handle);
    bool isRunning(const std::string& bundleID) const;
    // Opens the bundle not activated, not as a recent item, in no new instance, without a prompt; what went
    // wrong, or none.
    std::optional<std::string> openQuietly(const std::string& bundlePath);

    Dependencies dependencies_;
    SimpleSemaphore applyOffsetSemaphore_{1};
    mutable std::optional<std::map<std::string, std::string>> launchdLabelsByExecutablePath_;
    const DiagLog log_{"MenuBarItemSpacingManager"};
};

}  // namespace vell
