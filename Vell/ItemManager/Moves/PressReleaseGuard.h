#pragma once

#include "Platform/Concurrency/Clock.h"
#include "Shared/Diagnostics/DiagLog.h"
#include "Vell/Items/MenuBarItem.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

namespace vell {

// Makes sure a synthetic press on another application's item never outlives its deadline without a release. The
// transport makes one guard per press, arms it as it presses and confirms it once the release has made its round
// trip. A guard still armed at its deadline posts the prepared release itself (the safety release) and logs a
// WARNING. Confirmation and the fire meet only in the guard's state, under a lock held just for the test-and-set;
// exactly one of them wins an armed guard. `releaseConfirmed` and `fired` are final.
//
// There is no disarm: the scheduled fire keeps the state, the item and the safety release alive on its own, so
// dropping the guard leaves the fire to find the final state and do nothing. Any thread.
class PressReleaseGuard {
public:
    enum class State { idle, armed, releaseConfirmed, fired };
    // Runs the job once after the duration.
    using Scheduler = std::function<void(Duration, std::function<void()>)>;

    PressReleaseGuard(Duration deadline, MenuBarItem item, Scheduler scheduler, std::function<void()> postSafetyRelease,
                      DiagLog log = DiagLog("MenuBarItemManager"));

    // Once, before the press: `armed`, and the fire scheduled after the deadline. Does nothing unless `idle`.
    void arm();
    // The release made its round trip within the budget: `releaseConfirmed`, when armed.
    void confirmRelease();
    // For a transport that could not release the press itself: posts the safety release now, without the
    // deadline's WARNING, and makes the guard final as released, so the scheduled fire does nothing. Does
    // nothing unless armed.
    void releaseNow();
    // For a press whose own posting may have come after the fire, as on a busy machine a press that waited past the
    // deadline to go out does: posts the safety release once more when the guard has fired, so that the press is
    // let go whichever of the two came first (a release with nothing held changes nothing). Once the press's round
    // trip is over; does nothing unless fired.
    void releaseAgainIfFired();
    State state() const;

    // The deadline in whole milliseconds, truncated toward zero and at least 1.
    static std::int64_t deadlineMilliseconds(Duration deadline);
    // Runs the job on the user-initiated global queue once the whole milliseconds of the duration have passed on
    // the continuous clock.
    static void scheduleOnUserInitiatedQueue(Duration delay, std::function<void()> job);

private:
    struct Status {
        mutable std::mutex mutex;
        State state = State::idle;
    };

    // Sets `to` when the state is `from`; whether it did.
    static bool transition(Status& status, State from, State to);

    std::shared_ptr<Status> status_ = std::make_shared<Status>();
    Duration deadline_;
    MenuBarItem item_;
    Scheduler scheduler_;
    std::shared_ptr<const std::function<void()>> postSafetyRelease_;
    DiagLog log_;
};

}  // namespace vell
