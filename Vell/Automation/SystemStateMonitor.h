#pragma once

#include "Platform/Concurrency/Observable.h"
#include "Platform/Concurrency/SerialExecutor.h"
#include "Platform/Concurrency/Subscription.h"
#include "Platform/Concurrency/Task.h"
#include "Platform/Concurrency/TaskHandle.h"
#include "Platform/Screens/Screens.h"
#include "Platform/System/DynamicStore.h"
#include "Platform/System/NetworkPaths.h"
#include "Platform/System/PowerSources.h"
#include "Platform/System/ProcessPowerInfo.h"
#include "Platform/System/Volumes.h"
#include "Platform/Workspace/Workspace.h"
#include "Shared/Diagnostics/DiagLog.h"
#include "Vell/Automation/EnergyModeMonitor.h"
#include "Vell/Automation/PowerSourceMonitor.h"
#include "Vell/Automation/SystemState.h"
#include "Vell/Automation/TriggerFeature.h"

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

namespace vell {

class Platform;
class TriggerFeatureFlagsManager;

// Gathers the system conditions triggers are evaluated against into one published snapshot, watching only what
// the enabled trigger features need: each source runs exactly while a feature that needs it is on, and costs
// nothing otherwise. Blocking queries run on the worker pool; every change of the snapshot happens on the main
// thread, and only when the snapshot differs. Every observer, timer and task it starts holds it weakly. Logs under
// "SystemStateMonitor". Main thread only.
class SystemStateMonitor {
public:
    // The machine as the monitor reads it; all outlive it.
    struct Dependencies {
        Workspace& workspace;
        Screens& screens;
        PowerSources& powerSources;
        DynamicStore& dynamicStore;
        ProcessPowerInfo& processPowerInfo;
        Volumes& volumes;
        NetworkPaths& networkPaths;

        static Dependencies of(Platform& platform);
    };

    // Observes nothing and runs nothing until started.
    explicit SystemStateMonitor(const Dependencies& dependencies);
    SystemStateMonitor(const SystemStateMonitor&) = delete;
    SystemStateMonitor& operator=(const SystemStateMonitor&) = delete;

    // The snapshot: the current one to a new subscriber, then each change.
    const Observable<SystemState>& state() const { return state_; }

    // Once: follows the power sources from now on, and the sources the flags' enabled features need, switching
    // them again a turn of the main loop after each change the flags tell. The flags must outlive the monitor.
    void start(TriggerFeatureFlagsManager& flags);

    // Whether a screen shows on a display that is not the Mac's own panel. Main thread.
    static bool hasExternalDisplay(Screens& screens);
    // The mounted volumes that are network, removable or not internal; blocking.
    static std::unordered_set<MountedVolume> listMountedVolumes(Volumes& volumes);
    // Whether 0.0.0.0 is reachable without first making a connection. Main thread.
    static bool isNetworkReachable(NetworkPaths& networkPaths);
    // The name of the profile the Focus filter requests, the requested id when no profile has it, none while
    // nothing is requested; may read the profiles' manifest, so it blocks.
    static std::optional<std::string> activeFocusModeName();

private:
    using Refresh = void (SystemStateMonitor::*)();

    bool isEnabled(TriggerFeature feature) const;
    bool isAnyEnabled(std::initializer_list<TriggerFeature> features) const;
    void applyFeatureFlags();

    // Each switches its source on or off, or refreshes what it watches when already on.
    void setWorkspaceObservation(bool on);
    void setScreenObservation(bool on);
    void setVolumeObservation(bool on);
    void setSystemLoadObservation(bool on);
    void setNetworkObservation(bool on);
    void setTimer(std::optional<Subscription>& timer, bool on, Duration interval, Refresh action);
    // Observes each kind of workspace notification, refreshing on each.
    void observeWorkspace(std::vector<Subscription>& observers, std::initializer_list<WorkspaceNotificationKind> kinds,
                          Refresh refresh);
    // Runs the refresh a turn of the main loop later, unless the monitor is gone by then.
    void refreshLater(Refresh refresh);

    void refreshAppState();
    void refreshDisplayState();
    void scheduleVolumeRefresh();
    static Task<void> refreshVolumes(std::weak_ptr<const bool> alive, SystemStateMonitor& monitor,
                                     std::int64_t generation);
    void applyMountedVolumes(std::unordered_set<MountedVolume> volumes);
    void refreshSystemLoadState();
    void applyNetworkStatus(bool satisfied);

    // Makes the change on a copy of the snapshot and publishes the copy when it differs.
    template <class Change>
    void update(Change&& change) {
        SystemState next = state_.get();
        change(next);
        state_.set(std::move(next));
    }

    const Dependencies dependencies_;
    Observable<SystemState> state_;
    TriggerFeatureFlagsManager* flags_ = nullptr;
    PowerSourceMonitor powerMonitor_;
    std::optional<Subscription> powerSubscription_;
    std::vector<Subscription> workspaceObservers_;
    std::vector<Subscription> volumeObservers_;
    TaskHandle<void> volumeRefreshTask_;
    bool volumeRefreshPending_ = false;
    std::int64_t volumeRefreshGeneration_ = 0;
    std::optional<Subscription> screenObserver_;
    std::vector<Subscription> systemLoadObservers_;
    EnergyModeMonitor energyModeMonitor_;
    // The path monitor's own queue ("com.dravik.Vell.networkMonitor"), which outlives it.
    SerialExecutor networkMonitorQueue_;
    std::unique_ptr<NetworkPathMonitor> pathMonitor_;
    std::optional<Subscription> appRefreshTimer_;
    const DiagLog diagLog_{"SystemStateMonitor"};
    const std::shared_ptr<const bool> alive_ = std::make_shared<const bool>(true);
};

}  // namespace vell
