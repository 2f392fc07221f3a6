/*
 * Reads the running applications, displays, volumes, network status, energy mode and thermal
 * state, and writes them into the monitor's snapshot through update(). Volumes alone take a longer
 * path: scheduleVolumeRefresh starts a listing as a task, refreshVolumes waits for its probe and
 * hands the result to applyMountedVolumes, then schedules another listing if one was asked for
 * meanwhile. The task handle, the pending flag and the generation number tie these steps together.
 */
#include "Vell/Automation/SystemStateMonitor.h"

#include "Platform/Concurrency/MainActor.h"
#include "Platform/Concurrency/RunLoop.h"
#include "Platform/Concurrency/TaskContext.h"
#include "Platform/Concurrency/WorkerPool.h"
#include "Vell/Automation/SystemProbeTask.h"

#include <algorithm>

namespace vell {

SystemStateMonitor::Applications SystemStateMonitor::readApplications(Workspace& workspace) {
    Applications applications;
    const auto frontmost = workspace.frontmostApplication();
    applications.frontmostBundleID = frontmost ? frontmost->bundleIdentifier : std::nullopt;
    for (const RunningApplication& application : workspace.runningApplications()) {
        if (application.activationPolicy == ActivationPolicy::regular && application.bundleIdentifier) {
            applications.regularBundleIDs.insert(*application.bundleIdentifier);
        }
    }
    return applications;
}

void SystemStateMonitor::refreshAppState() {
    Applications applications = readApplications(dependencies_.workspace);
    const std::optional<std::string>& frontmostID = applications.frontmostBundleID;
    std::set<std::string>& running = applications.regularBundleIDs;
    const SystemState& current = state_.get();
    // Compared before update(), which moves the running set away and may replace the snapshot
    // `current` refers to; the count is taken early for the same reason. The result only decides
    // whether to log.
    const bool changed = frontmostID != current.frontmostAppBundleID || running != current.runningAppBundleIDs;
    const std::size_t runningCount = running.size();
    update([&](SystemState& next) {
        next.frontmostAppBundleID = frontmostID;
        next.runningAppBundleIDs = std::move(running);
    });
    if (changed) {
        diagLog_.debug("App state refreshed: frontmost=" + frontmostID.value_or("nil") +
                       ", running=" + std::to_string(runningCount));
    }
}

void SystemStateMonitor::refreshDisplayState() {
    update([&](SystemState& next) {
        next.screenCount = static_cast<std::int64_t>(dependencies_.screens.screens().size());
        next.externalDisplayConnected = hasExternalDisplay(dependencies_.screens);
    });
}

void SystemStateMonitor::scheduleVolumeRefresh() {
    // One listing at a time: three requests during a listing set the flag three times but lead to
    // one more listing, not three.
    if (volumeRefreshTask_) {
        volumeRefreshPending_ = true;
        return;
    }
    volumeRefreshTask_ = startTask(RunLoop::main(), refreshVolumes(*this, ++volumeRefreshGeneration_));
}

Task<void> SystemStateMonitor::refreshVolumes(SystemStateMonitor& monitor, std::int64_t generation) {
    // The probe captures the volumes source, which outlives the monitor, and not the monitor
    // itself.
    const auto listing = startSystemProbe([&source = monitor.dependencies_.volumes] { return listMountedVolumes(source); });
    std::unordered_set<MountedVolume> volumes = co_await listing.value();
    // Cancelled only with the monitor gone or the source switched off, which also moves the generation on.
    if (isTaskCancelled() || monitor.volumeRefreshGeneration_ != generation) co_return;
    // This very task: letting go of its handle must not cancel it.
    monitor.volumeRefreshTask_.detach();
    monitor.applyMountedVolumes(std::move(volumes));
    // The flag is cleared before the restart, and the handle was let go above: were it still held,
    // scheduleVolumeRefresh would only set the flag again and start nothing.
    if (std::exchange(monitor.volumeRefreshPending_, false)) monitor.scheduleVolumeRefresh();
}

void SystemStateMonitor::applyMountedVolumes(std::unordered_set<MountedVolume> volumes) {
    // Worked out before the set is moved into the snapshot. A network share alone appears in
    // mountedVolumes yet leaves this false, as does an empty set.
    const bool external = std::ranges::any_of(volumes, [](const MountedVolume& volume) { return !volume.isNetwork; });
    update([&](SystemState& next) {
        next.externalDriveConnected = external;
        next.mountedVolumes = std::move(volumes);
    });
    diagLog_.debug(std::string("External drive state refreshed: connected=") + (external ? "true" : "false"));
}

void SystemStateMonitor::applyNetworkStatus(bool satisfied) {
    update([&](SystemState& next) { next.isNetworkConnected = satisfied; });
}

void SystemStateMonitor::refreshSystemLoadState() {
    update([&](SystemState& next) {
        next.energyMode = EnergyModeMonitor::currentMode(dependencies_.dynamicStore, dependencies_.processPowerInfo);
        next.thermalState = dependencies_.processPowerInfo.thermalState();
    });
}

}  // namespace vell
