/*
 * Pairs a posted press with a timed release through a small state machine behind a shared pointer.
 * Arming schedules the fire; the fire, the confirmation and the immediate release then each try to
 * move the state on from `armed`, and what follows depends on whether that transition succeeded.
 */
#include "Vell/ItemManager/Moves/PressReleaseGuard.h"

#include "Platform/Concurrency/GlobalQueue.h"

#include <algorithm>

namespace vell {

PressReleaseGuard::PressReleaseGuard(Duration deadline, MenuBarItem item, Scheduler scheduler,
                                     std::function<void()> postSafetyRelease, DiagLog log)
    : deadline_(deadline),
      item_(std::move(item)),
      scheduler_(std::move(scheduler)),
      postSafetyRelease_(std::make_shared<const std::function<void()>>(std::move(postSafetyRelease))),
      log_(std::move(log)) {}

bool PressReleaseGuard::transition(Status& status, State from, State to) {
    // Test and set share one lock: split in two, a confirmation and the fire could both see
    // `armed` and both go ahead. The lock is dropped on return, so the release callback runs
    // without it and may read the state.
    std::lock_guard lock(status.mutex);
    if (status.state != from) return false;
    status.state = to;
    return true;
}

void PressReleaseGuard::arm() {
    if (!transition(*status_, State::idle, State::armed)) return;
    const std::int64_t milliseconds = deadlineMilliseconds(deadline_);
    // The fire holds what it needs itself, never the guard, which may be gone by then.
    scheduler_(deadline_, [status = status_, item = item_, milliseconds, release = postSafetyRelease_, log = log_] {
        if (!transition(*status, State::armed, State::fired)) return;
        log.warning("Press on " + item.logDescription() + " outlived its " + std::to_string(milliseconds) +
                    " ms deadline; releasing it");
        (*release)();
    });
}

void PressReleaseGuard::confirmRelease() { transition(*status_, State::armed, State::releaseConfirmed); }

void PressReleaseGuard::releaseNow() {
    // The state is settled before posting, so a fire that comes due meanwhile finds nothing armed.
    if (transition(*status_, State::armed, State::releaseConfirmed)) (*postSafetyRelease_)();
}

void PressReleaseGuard::releaseAgainIfFired() {
    if (state() == State::fired) (*postSafetyRelease_)();
}

PressReleaseGuard::State PressReleaseGuard::state() const {
    std::lock_guard lock(status_->mutex);
    return status_->state;
}

std::int64_t PressReleaseGuard::deadlineMilliseconds(Duration deadline) {
    // 2.9 ms becomes 2, while 0.4 ms or a negative deadline becomes 1.
    const auto milliseconds = std::chrono::duration_cast<std::chrono::milliseconds>(deadline).count();
    return std::max<std::int64_t>(milliseconds, 1);
}

void PressReleaseGuard::scheduleOnUserInitiatedQueue(Duration delay, std::function<void()> job) {
    GlobalQueue::userInitiated().postAfter(std::chrono::milliseconds(deadlineMilliseconds(delay)), std::move(job));
}

}  // namespace vell
