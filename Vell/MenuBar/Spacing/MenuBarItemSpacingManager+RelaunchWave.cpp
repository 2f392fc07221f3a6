/*
 * Restarts the applications behind a set of menu bar items together and reports which came back.
 * The items are reduced to processes, and for each one worth restarting a handle with its identity
 * and strategy is kept. The restarts overlap; after a settling wait the running applications are
 * compared with the handles, and those that are gone get one more try. Errors of single restarts
 * are dropped on the way, because the result rests on what is running afterwards.
 */
#include "Vell/MenuBar/Spacing/MenuBarItemSpacingManager.h"

#include "Platform/Concurrency/CancellationError.h"
#include "Platform/Concurrency/MainActor.h"
#include "Platform/Concurrency/Sleep.h"
#include "Platform/Concurrency/TaskHandle.h"
#include "Vell/MenuBar/Spacing/LaunchdLabelMap.h"

#include <unistd.h>

#include <algorithm>
#include <array>

namespace vell {

namespace {

// Folders of the operating system, whose applications the wave leaves running; "/usr/local/" counts too.
constexpr std::array<std::string_view, 5> kSystemFolders = {"/System/", "/usr/", "/bin/", "/sbin/", "/Library/Apple/"};

bool liesInSystemFolder(const std::string& path) {
    // Links are resolved first, so a link that leads into a system folder counts as lying there.
    // The closing slash of each folder keeps "/usrdata/x" from matching "/usr/".
    const std::string resolved = normalizedExecutablePath(path);
    return std::ranges::any_of(kSystemFolders, [&](std::string_view folder) { return resolved.starts_with(folder); });
}

std::string joinedInOrder(const std::vector<std::string>& texts) {
    std::string joined;
    for (const std::string& text : texts) joined += (joined.empty() ? "" : ", ") + text;
    return joined;
}

template <class Texts>
std::string joinedSorted(const Texts& texts) {
    // Sorts a copy, which lets it take sets and vectors alike and leaves the caller's order alone.
    std::vector<std::string> sorted(texts.begin(), texts.end());
    std::ranges::sort(sorted);
    return joinedInOrder(sorted);
}

// A wait the wave sits out whether or not its task was cancelled: what it waits for happens either way. False
// when the wait was cut short by the cancellation, which then ends every later wait at once too.
Task<bool> sleepThroughCancellation(Duration duration) {
    try {
        co_await sleep(duration);
    } catch (const CancellationError&) {
        co_return false;
    }
    co_return true;
}

// One restart of the wave; its failure shows in the verification, so it is dropped here.
Task<void> relaunchDroppingErrors(MenuBarItemSpacingManager& manager, RunningApplication application,
                                  std::string bundleID, SpacingRelaunchStrategy strategy) {
    try {
        auto relaunching = manager.relaunch(std::move(application), std::move(bundleID), std::move(strategy));
        co_await std::move(relaunching);
    } catch (...) {
    }
}

// Every task to its end, each awaited in turn; together they take as long as the slowest.
Task<void> awaitAll(std::vector<TaskHandle<void>> tasks) {
    for (const TaskHandle<void>& task : tasks) {
        // Caught per task: an error that left the loop would leave the later tasks without anyone
        // waiting for them.
        try {
            co_await task.value();
        } catch (...) {
        }
    }
}

}  // namespace

SpacingRelaunchStrategy MenuBarItemSpacingManager::relaunchStrategy(const RunningApplication& application) const {
    using Strategy = SpacingRelaunchStrategy;
    // The launchd label is looked up before the system folders, and the order matters.
    // "/usr/local/bin/tool" is kickstarted when a launch agent runs it, and left running when none
    // does.
    if (application.executablePath) {
        const std::optional<std::string> label = launchdLabel(*application.executablePath);
        // An empty label is treated as none, since the target built from it would name no job.
        if (label && !label->empty()) return {Strategy::LaunchdKickstart{*label}};
        if (liesInSystemFolder(*application.executablePath)) {
            return {Strategy::LeaveRunning{SpacingRelaunchSkipReason::systemOwnedExecutable}};
        }
    }
    // The bundle is tested as well, for applications whose executable path is unknown or lies
    // elsewhere.
    if (application.bundlePath && liesInSystemFolder(*application.bundlePath)) {
        return {Strategy::LeaveRunning{SpacingRelaunchSkipReason::systemOwnedExecutable}};
    }
    // Both are needed: the path to open the application again, and the identifier to recognise it
    // afterwards.
    if (application.bundlePath && application.bundleIdentifier && !application.bundleIdentifier->empty()) {
        return {Strategy::TerminateAndLaunch{*application.bundlePath}};
    }
    return {Strategy::LeaveRunning{SpacingRelaunchSkipReason::noRelaunchableBundle}};
}

Task<SpacingApplyResult> MenuBarItemSpacingManager::runRelaunchWave(std::vector<MenuBarItem> items) {
    // A set, so an application that owns three items is restarted once.
    std::set<ProcessID> owners;
    for (const MenuBarItem& item : items) owners.insert(item.process());
    log_.debug("applyOffset relaunching " + std::to_string(owners.size()) + " unique PIDs from " +
               std::to_string(items.size()) + " menu bar items");

    const std::optional<std::string>& own = dependencies_.ownBundleIdentifier;
    AppHandles handles;
    std::map<SpacingRelaunchSkipReason, std::vector<std::string>> leftRunning;
    for (const ProcessID pid : owners) {
        const std::optional<RunningApplication> application = dependencies_.workspace.runningApplication(pid);
        // Skips processes that have gone, this process itself, and those without a bundle
        // identifier, which the verification could not find again.
        if (!application || pid == static_cast<ProcessID>(::getpid()) || !application->bundleIdentifier) continue;
        const std::string& bundleID = *application->bundleIdentifier;
        // Catches another instance of this application, which has a different process identifier.
        if (own && bundleID == *own) continue;
        SpacingRelaunchStrategy strategy = relaunchStrategy(*application);
        if (const auto* leave = std::get_if<SpacingRelaunchStrategy::LeaveRunning>(&strategy.value)) {
            leftRunning[leave->reason].push_back(bundleID);
            continue;
        }
        // Path and strategy are captured before the restarts, because an application that has quit
        // can no longer be asked for them. The fallback works from this handle alone.
        handles.emplace(pid, AppHandle{bundleID, application->bundlePath, std::move(strategy)});
    }
    for (const auto& [reason, bundleIDs] : leftRunning) {
        log_.notice("applyOffset leaving " + std::to_string(bundleIDs.size()) + " app(s) running (" +
                    std::string(rawValue(reason)) + "): " + joinedSorted(bundleIDs));
    }

    // The handles are passed by reference to the coroutines. They are awaited to their end here,
    // so the map outlives their use of it.
    auto restarting = relaunchAll(handles);
    co_await std::move(restarting);
    // Gives restarted applications time to appear, since verifying too early would count slow ones
    // as missing. The answer is not used: the verification follows even after a cancellation.
    auto settling = sleepThroughCancellation(kRelaunchSettlingWait);
    co_await std::move(settling);
    auto verifying = verifyRelaunchWave(handles);
    const Verification verification = co_await std::move(verifying);

    // Set even when no application qualified for a restart.
    SpacingApplyResult result{.didRelaunch = true};
    for (const std::string& bundleID : verification.stillMissing) result.failed.push_back(displayName(bundleID));
    if (!result.failed.empty()) {
        log_.warning("applyOffset: " + std::to_string(result.failed.size()) +
                     " app(s) failed to relaunch: " + joinedInOrder(result.failed));
    }
    for (const auto& [pid, handle] : handles) {
        // Recovered means neither missing nor declined. With handles for A, B and C, where B is
        // still missing and C declined, the set holds A.
        if (!verification.stillMissing.contains(handle.bundleID) && !verification.declined.contains(handle.bundleID)) {
            result.recovered.insert(handle.bundleID);
        }
    }
    co_return result;
}

Task<void> MenuBarItemSpacingManager::relaunchAll(const AppHandles& handles) {
    std::vector<TaskHandle<void>> restarts;
    for (const auto& [pid, handle] : handles) {
        const std::optional<RunningApplication> application = dependencies_.workspace.runningApplication(pid);
        // An application that quit since the handles were made needs no restart here. Its handle
        // stays in the map, so the verification finds it missing and the fallback opens it.
        if (!application || application->isTerminated || pid == static_cast<ProcessID>(::getpid())) continue;
        // The tasks are started before the first is awaited, so one slow quit does not hold up the
        // start of the others.
        restarts.push_back(startTask(mainExecutor(), relaunchDroppingErrors(*this, *application, handle.bundleID,
                                                                            handle.strategy)));
    }
    auto waiting = awaitAll(std::move(restarts));
    co_await std::move(waiting);
}

bool MenuBarItemSpacingManager::isRunning(const std::string& bundleID) const {
    return std::ranges::any_of(dependencies_.workspace.runningApplications(), [&](const RunningApplication& running) {
        return running.bundleIdentifier == bundleID && !running.isTerminated;
    });
}

Task<MenuBarItemSpacingManager::Verification> MenuBarItemSpacingManager::verifyRelaunchWave(const AppHandles& handles) {
    Verification verification;
    std::vector<AppHandle> missing;
    for (const auto& [pid, handle] : handles) {
        // Suppose the handle's process was 400. If nothing with its identifier runs, it is
        // missing; if only 400 runs, it declined to quit; if 512 runs, it came back, whether or
        // not 400 is still there.
        bool anyRuns = false;
        bool anotherRuns = false;
        for (const RunningApplication& running : dependencies_.workspace.runningApplications()) {
            if (running.bundleIdentifier != handle.bundleID || running.isTerminated) continue;
            anyRuns = true;
            anotherRuns = anotherRuns || running.processIdentifier != pid;
        }
        if (!anyRuns) {
            missing.push_back(handle);
        } else if (!anotherRuns) {
            verification.declined.insert(handle.bundleID);
        }
    }
    if (!verification.declined.empty()) {
        log_.notice("applyOffset verification: " + std::to_string(verification.declined.size()) +
                    " app(s) declined to quit and keep the previous spacing: " + joinedSorted(verification.declined));
    }
    if (missing.empty()) {
        log_.debug("applyOffset verification: all " + std::to_string(handles.size() - verification.declined.size()) +
                   " relaunched apps came back");
        co_return verification;
    }
    std::vector<std::string> missingIDs;
    for (const AppHandle& handle : missing) missingIDs.push_back(handle.bundleID);
    log_.warning("applyOffset verification: " + std::to_string(missing.size()) + " app(s) missing post-wave: " +
                 joinedInOrder(missingIDs) + " \u2014 running fallback");

    std::vector<TaskHandle<void>> fallbacks;
    // The handle is passed by value, so the task has a copy of its own.
    for (const AppHandle& handle : missing) fallbacks.push_back(startTask(mainExecutor(), fallbackRelaunch(handle)));
    auto waiting = awaitAll(std::move(fallbacks));
    co_await std::move(waiting);

    const auto allBack = [&] { return std::ranges::all_of(missingIDs, [&](const auto& id) { return isRunning(id); }); };
    const ContinuousInstant deadline = ContinuousClock::now() + kFallbackWaitLimit;
    bool waited = true;
    // Ends when the applications are back, when the limit is reached, or when the task is
    // cancelled. The last has to end it, because later sleeps would return at once and the loop
    // would spin until the deadline.
    while (waited && ContinuousClock::now() < deadline && !allBack()) {
        auto polling = sleepThroughCancellation(kFallbackPollInterval);
        waited = co_await std::move(polling);
    }
    for (const std::string& bundleID : missingIDs) {
        // Asked anew for each application, as the loop may have ended by the deadline with some of
        // them back. Those that returned are kept out of the missing set.
        if (isRunning(bundleID)) {
            log_.debug("applyOffset fallback verification: " + bundleID + " recovered");
        } else {
            verification.stillMissing.insert(bundleID);
            log_.warning("applyOffset fallback verification: " + bundleID + " still missing");
        }
    }
    co_return verification;
}

Task<void> MenuBarItemSpacingManager::fallbackRelaunch(AppHandle handle) {
    // Nothing has to quit here, since the application was found not running. A launchd job is
    // kickstarted once more, and its bundle is not opened even if that fails.
    if (const auto* kickstart = std::get_if<SpacingRelaunchStrategy::LaunchdKickstart>(&handle.strategy.value)) {
        try {
            auto kickstarting = kickstartLaunchdJob(kickstart->label);
            co_await std::move(kickstarting);
        } catch (const std::exception& error) {
            // Logged and not thrown: whether the application came back is decided by the check
            // after the fallbacks.
            log_.error("applyOffset fallback kickstart for " + handle.bundleID + " (" + kickstart->label +
                       ") failed: " + error.what());
        }
        co_return;
    }
    if (!handle.bundleURL) {
        log_.warning("applyOffset fallback skipped for " + handle.bundleID + ": no bundleURL captured pre-wave");
        co_return;
    }
    // Success here means that the opening was accepted; the verification still has to find the
    // application running.
    if (const std::optional<std::string> failure = openQuietly(*handle.bundleURL)) {
        log_.error("applyOffset fallback NSWorkspace.openApplication(at: " + *handle.bundleURL + ") for " +
                   handle.bundleID + " failed: " + *failure);
    } else {
        log_.debug("applyOffset fallback launched " + handle.bundleID + " via NSWorkspace.openApplication(at: " +
                   *handle.bundleURL + ")");
    }
}

std::string MenuBarItemSpacingManager::displayName(const std::string& bundleID) const {
    for (const RunningApplication& running : dependencies_.workspace.runningApplications()) {
        if (running.bundleIdentifier != bundleID) continue;
        // Falls back to the bundle identifier when the name is empty, and also, after the loop,
        // when the application is not listed.
        return running.localizedName.empty() ? bundleID : running.localizedName;
    }
    return bundleID;
}

}  // namespace vell
