/*
 * Each setter here switches one source of system changes on or off and can be called again with
 * the same value. Switching on subscribes and also takes a reading, since notifications tell only
 * of later changes; switching off drops the subscriptions. The callbacks capture the monitor
 * itself and lead to its refresh methods, while network values come through a publisher that moves
 * them to the main executor. Timers take a longer way round and post their action as a task.
 */
#include "Vell/Automation/SystemStateMonitor.h"

#include "Platform/Concurrency/MainActor.h"
#include "Platform/Concurrency/ReceiveOn.h"
#include "Platform/Concurrency/TimerPublisher.h"

#include <functional>

namespace vell {

namespace {

// A source kept as a list of observers: already as wanted, it only refreshes when on; switched off, it drops the
// observers, then runs `afterStopping`; switched on, `observe` adds them, then it refreshes.
void switchSystemStateObservers(std::vector<Subscription>& observers, bool on, const std::function<void()>& refresh,
                                const std::function<void()>& observe, const std::function<void()>& afterStopping = {}) {
    // A source counts as on while its list holds an observer, so `observe` must add at least one,
    // or the next call would take the source for switched off.
    if (on == !observers.empty()) {
        if (on) refresh();
        return;
    }
    if (!on) {
        observers.clear();
        if (afterStopping) afterStopping();
        return;
    }
    // Observing comes before the reading, so a change that falls between the two is still
    // reported.
    observe();
    refresh();
}

}  // namespace

void SystemStateMonitor::observeWorkspace(std::vector<Subscription>& observers,
                                          std::initializer_list<WorkspaceNotificationKind> kinds, Refresh refresh) {
    // Each kind gets its own subscription to the same stream and filters out the others, so three
    // kinds make three observers that go together when the list is cleared.
    for (const WorkspaceNotificationKind kind : kinds) {
        observers.push_back(dependencies_.workspace.notifications().sink(
            [this, kind, refresh](const WorkspaceNotification& notification) {
                if (notification.kind == kind) (this->*refresh)();
            }));
    }
}

void SystemStateMonitor::setWorkspaceObservation(bool on) {
    switchSystemStateObservers(
        workspaceObservers_, on, [this] { refreshAppState(); },
        [this] {
            observeWorkspace(workspaceObservers_,
                             {WorkspaceNotificationKind::didActivateApplication,
                              WorkspaceNotificationKind::didLaunchApplication,
                              WorkspaceNotificationKind::didTerminateApplication},
                             &SystemStateMonitor::refreshAppState);
        });
}

void SystemStateMonitor::setScreenObservation(bool on) {
    // Unlike the list-based sources, a repeated switch-on here returns without a refresh.
    if (on == screenObserver_.has_value()) return;
    if (!on) {
        screenObserver_.reset();
        return;
    }
    screenObserver_ = dependencies_.screens.parameterChanges().sink([this](ScreenParametersChange) { refreshDisplayState(); });
    refreshDisplayState();
}

void SystemStateMonitor::setVolumeObservation(bool on) {
    switchSystemStateObservers(
        volumeObservers_, on, [this] { scheduleVolumeRefresh(); },
        [this] {
            observeWorkspace(volumeObservers_,
                             {WorkspaceNotificationKind::didMount, WorkspaceNotificationKind::didUnmount,
                              WorkspaceNotificationKind::didRenameVolume},
                             &SystemStateMonitor::scheduleVolumeRefresh);
        },
        [this] {
            // A listing under way is of no use any more, and one already back is discarded by its generation.
            volumeRefreshTask_.cancel();
            // The pending mark must go too, or a request made before the switch-off would outlive
            // it.
            volumeRefreshTask_ = {};
            volumeRefreshPending_ = false;
            ++volumeRefreshGeneration_;
        });
}

void SystemStateMonitor::setNetworkObservation(bool on) {
    if (on == (pathMonitor_ != nullptr)) return;
    if (!on) {
        // The connection keeps the last value the path gave.
        pathMonitor_->cancel();
        pathMonitor_.reset();
        return;
    }
    // The state gets a reading at once, without waiting for the path monitor's first report.
    update([&](SystemState& next) { next.isNetworkConnected = isNetworkReachable(dependencies_.networkPaths); });
    pathMonitor_ = dependencies_.networkPaths.makePathMonitor();
    // The subscription is in place before the path monitor starts, so its first status has a
    // listener. Assigning here also replaces the subscription of an earlier switch-on.
    networkStatusSubscription_ = networkStatuses_->publisher() | receiveOn(mainExecutor()) |
                                 sink([this](bool satisfied) { applyNetworkStatus(satisfied); });
    // The callback shares ownership of the publisher and doesn't capture the monitor, so a late
    // call on the network queue touches nothing of the monitor directly.
    pathMonitor_->start(networkMonitorQueue_, [statuses = networkStatuses_](bool satisfied) { statuses->send(satisfied); });
}

void SystemStateMonitor::setSystemLoadObservation(bool on) {
    switchSystemStateObservers(
        systemLoadObservers_, on, [this] { refreshSystemLoadState(); },
        [this] {
            ProcessPowerInfo& processInfo = dependencies_.processPowerInfo;
            for (const Publisher<std::monostate>& changes :
                 {processInfo.powerStateChanges(), processInfo.thermalStateChanges()}) {
                systemLoadObservers_.push_back(changes.sink([this](std::monostate) { refreshSystemLoadState(); }));
            }
            // The energy mode monitor isn't one of the observers in the list, so clearing the list
            // doesn't end it; the stopping step below does.
            energyModeMonitor_.start([this] { refreshSystemLoadState(); });
        },
        [this] { energyModeMonitor_.stop(); });
}

void SystemStateMonitor::setTimer(std::optional<Subscription>& timer, bool on, Duration interval, Refresh action) {
    if (!on) {
        timer.reset();
        return;
    }
    // A running timer keeps its interval and action, whatever this call passes. To change them,
    // switch it off first.
    if (timer) return;
    // Ticking also while a menu tracks; each tick only hands the action to the main loop.
    timer = timerPublisher(interval, RunLoop::main(), RunLoopMode::common).sink([this, action](ContinuousInstant) {
        refreshLater(action);
    });
}

void SystemStateMonitor::refreshLater(Refresh refresh) {
    tasks_.post(mainExecutor(), [this, refresh] { (this->*refresh)(); });
}

}  // namespace vell
