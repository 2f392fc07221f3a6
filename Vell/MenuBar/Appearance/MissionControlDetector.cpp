/*
 * Judges by polling whether a probe window is shown away from its resting place. A task on the
 * main run loop calls checkProbeDisplacement, which goes through three stages kept in the
 * observable fields: capture the rest origin, note when a displacement began, then set isActive
 * once it has lasted. The subscriptions never judge anything; they only reset those fields or
 * renew the step-up signal, which pollInterval reads to choose the pace.
 */
#include "Vell/MenuBar/Appearance/MissionControlDetector.h"

#include "Platform/Concurrency/Filter.h"
#include "Platform/Concurrency/MainActor.h"
#include "Platform/Concurrency/RunLoop.h"
#include "Platform/Concurrency/Sleep.h"
#include "Platform/Concurrency/TaskContext.h"
#include "Platform/Screens/Screens.h"
#include "Platform/Workspace/Workspace.h"
#include "Platform/Workspace/WorkspaceNotification.h"
#include "Shared/WindowServer/Bridging.h"

#include <cmath>

namespace vell {

MissionControlDetector::MissionControlDetector(Dependencies dependencies) : dependencies_(dependencies) {
    requireMainActor();
}

// The probe is released, not closed: only stop closes it.
MissionControlDetector::~MissionControlDetector() = default;

bool MissionControlDetector::isDisplaced(const Point& restOrigin, const Point& origin) {
    // Both axes must move: from (10, 10), a probe at (60, 10) is not displaced, one at (12, 12)
    // is, and one at (11, 11) is not, being exactly at the threshold.
    return std::abs(origin.x - restOrigin.x) > kDisplacementThreshold &&
           std::abs(origin.y - restOrigin.y) > kDisplacementThreshold;
}

void MissionControlDetector::configureCancellables() {
    requireMainActor();
    SubscriptionSet cancellables;
    cancellables.add(dependencies_.workspace.notifications() | filter([](const WorkspaceNotification& notification) {
                         return notification.kind == WorkspaceNotificationKind::activeSpaceDidChange;
                     }) |
                     sink([this](const WorkspaceNotification&) { lastStepUpSignal.set(ContinuousClock::now()); }));
    cancellables.add(dependencies_.screens.parameterChanges() |
                     sink([this](const ScreenParametersChange&) {
                         // After a change of screens the old origin may no longer be where the
                         // probe rests, and keeping it would make a resting probe look displaced.
                         probeAtRestOrigin.set(std::nullopt);
                         missionControlDisplacedSince.set(std::nullopt);
                         lastStepUpSignal.set(ContinuousClock::now());
                     }));
    cancellables_ = std::move(cancellables);
}

// Replacing the handle cancels the earlier polling.
void MissionControlDetector::startPolling() {
    requireMainActor();
    pollTask_ = startTask(RunLoop::main(), pollUntilCancelled());
}

void MissionControlDetector::stop() {
    requireMainActor();
    // Polling and subscriptions end before the fields are cleared, so neither can fill them again.
    pollTask_ = TaskHandle<void>();
    cancellables_ = SubscriptionSet();
    if (const auto probe = probeWindow.get()) probe->orderOut();
    probeWindow.set(nullptr);
    probeAtRestOrigin.set(std::nullopt);
    missionControlDisplacedSince.set(std::nullopt);
    lastStepUpSignal.set(std::nullopt);
    isActive.set(false);
}

// The task's handle is the detector's: a detector gone or stopped has cancelled it, and it then ends untouched.
Task<void> MissionControlDetector::pollUntilCancelled() {
    while (!isTaskCancelled()) {
        checkProbeDisplacement();
        // The interval is asked after the check, so a displacement just found already shortens
        // this sleep.
        co_await sleepUnlessCancelled(pollInterval());
    }
}

Duration MissionControlDetector::pollInterval() const {
    if (isActive.get()) return kFastPollInterval;
    const auto stepUp = lastStepUpSignal.get();
    if (stepUp && ContinuousClock::now() - *stepUp < kStepUpDuration) return kFastPollInterval;
    return kRestingPollInterval;
}

void MissionControlDetector::checkProbeDisplacement() {
    requireMainActor();
    const auto probe = probeWindow.get();
    if (!probe) return;
    // A probe the window server does not list yet has no number to ask about.
    const WindowID window = probe->windowNumber();
    if (window == 0) return;
    const auto frame = dependencies_.bridging.cgsGetScreenRectForWindow(window);
    if (!frame) {
        clearDisplacement();
        return;
    }
    const auto restOrigin = probeAtRestOrigin.get();
    if (!restOrigin) {
        // The first reading is taken as the resting place without any judgement, so the probe has
        // to be at rest at that moment.
        probeAtRestOrigin.set(frame->origin);
        return;
    }
    if (!isDisplaced(*restOrigin, frame->origin)) {
        clearDisplacement();
        return;
    }
    const ContinuousInstant now = ContinuousClock::now();
    const auto displacedSince = missionControlDisplacedSince.get();
    if (!displacedSince) {
        missionControlDisplacedSince.set(now);
        // Speeds up polling, so that the confirming reading does not wait for the resting
        // interval.
        lastStepUpSignal.set(now);
        return;
    }
    // A displacement first seen at 0 ms is not enough at exactly 100 ms but is at 101 ms, so a
    // single displaced reading never activates.
    if (now - *displacedSince > kActivationDelay) isActive.set(true);
}

// One reading at rest, or without a frame, ends the active state at once; the rest origin is kept
// for the next poll.
void MissionControlDetector::clearDisplacement() {
    missionControlDisplacedSince.set(std::nullopt);
    isActive.set(false);
}

}  // namespace vell
