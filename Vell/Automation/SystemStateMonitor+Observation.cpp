#include "Vell/Automation/SystemStateMonitor.h"

#include "Platform/Concurrency/MainActor.h"
#include "Platform/Concurrency/TimerPublisher.h"

#include <functional>

namespace vell {

namespace {

// A source kept as a list of observers: already as wanted, it only refreshes when on; switched off, it drops the
// observers, then runs `afterStopping`; switched on, `observe` adds them, then it refreshes.
void switchSystemStateObservers(std::vector<Subscription>& observers, bool on, const std::function<void()>& refresh,
                                const std::function<void()>& observe, const std::function<void()>& afterStopping = {}) {
    if (on == !observers.empty()) {
        if (on) refresh();
        return;
    }
    if (!on) {
        observers.clear();
        if (afterStopping) afterStopping();
        return;
    }
    observe();
    refresh();
}

}  // namespace

void SystemStateMonitor::observeWorkspace(std::vector<Subscription>& observers,
                                          std::initializer_list<WorkspaceNotificationKind> kinds, Refresh refresh) {
    for (const WorkspaceNotificationKind kind : kinds) {
        observers.push_back(dependencies_.workspace.notifications().sink(
            [this, kind, refresh, alive = std::weak_ptr<const bool>(alive_)](const WorkspaceNotification& notification) {
                if (notification.kind == kind && alive.lock()) (this->*refresh)();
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
    if (on == screenObserver_.has_value()) return;
    if (!on) {
        screenObserver_.reset();
        return;
    }
    screenObserver_ = dependencies_.screens.parameterChanges().sink(
        [this, alive = std::weak_ptr<const bool>(alive_)](ScreenParametersChange) {
            if (alive.lock()) refreshDisplayState();
        });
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
            volumeRefreshTask_ = {};
            volumeRefreshPending_ = false;
            ++volumeRefreshGeneration_;
        });
}

void SystemStateMonitor::setSystemLoadObservation(bool on) {
    switchSystemStateObservers(
        systemLoadObservers_, on, [this] { refreshSystemLoadState(); },
        [this] {
            ProcessPowerInfo& processInfo = dependencies_.processPowerInfo;
            for (const Publisher<std::monostate>& changes :
                 {processInfo.powerStateChanges(), processInfo.thermalStateChanges()}) {
                systemLoadObservers_.push_back(changes.sink([this, alive = std::weak_ptr<const bool>(alive_)](std::monostate) {
                    if (alive.lock()) refreshSystemLoadState();
                }));
            }
            energyModeMonitor_.start([this, alive = std::weak_ptr<const bool>(alive_)] {
                if (alive.lock()) refreshSystemLoadState();
            });
        },
        [this] { energyModeMonitor_.stop(); });
}

void SystemStateMonitor::setTimer(std::optional<Subscription>& timer, bool on, Duration interval, Refresh action) {
    if (!on) {
        timer.reset();
        return;
    }
    if (timer) return;
    // Ticking also while a menu tracks; each tick only hands the action to the main loop.
    timer = timerPublisher(interval, RunLoop::main(), RunLoopMode::common).sink([this, action](ContinuousInstant) {
        refreshLater(action);
    });
}

void SystemStateMonitor::refreshLater(Refresh refresh) {
    mainExecutor().post([this, refresh, alive = std::weak_ptr<const bool>(alive_)] {
        if (alive.lock()) (this->*refresh)();
    });
}

}  // namespace vell
