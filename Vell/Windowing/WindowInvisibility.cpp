#include "Vell/Windowing/WindowInvisibility.h"

#include "Platform/Concurrency/CancellationHandler.h"
#include "Platform/Concurrency/Continuation.h"
#include "Platform/Concurrency/MainActor.h"
#include "Platform/Concurrency/Race.h"
#include "Platform/Concurrency/Sleep.h"
#include "Vell/Windowing/WindowVisibilityObserver.h"

#include <memory>
#include <mutex>
#include <optional>
#include <utility>

namespace vell {

namespace {

// Where the two ways a wait can end meet: the window turning invisible (main thread) and cancellation (any
// thread). Whichever comes first resumes the waiter, once; cancellation that comes before the waiter has
// suspended resumes it as soon as it does, rather than leaving it waiting for good.
class InvisibilityWait {
public:
    void suspended(Continuation<void> continuation) {
        {
            std::lock_guard lock(mutex_);
            if (!ended_) {
                continuation_ = std::move(continuation);
                return;
            }
        }
        continuation.resume();
    }

    void end() {
        std::optional<Continuation<void>> waiter;
        {
            std::lock_guard lock(mutex_);
            if (ended_) return;
            ended_ = true;
            waiter = std::exchange(continuation_, std::nullopt);
        }
        if (waiter) waiter->resume();
    }

private:
    std::mutex mutex_;
    bool ended_ = false;
    std::optional<Continuation<void>> continuation_;
};

Task<void> suspendUntilEnded(QWidget& window, std::shared_ptr<InvisibilityWait> wait,
                             std::unique_ptr<WindowVisibilityObserver>& observer) {
    // A named awaiter: GCC 12 mishandles temporaries with non-trivial destructors in a co_await operand.
    auto suspension = withContinuation<void>([&](Continuation<void> continuation) {
        wait->suspended(std::move(continuation));
        // The first report is the current visibility, so a window hidden just now ends the wait at once.
        observer = std::make_unique<WindowVisibilityObserver>(window, [wait](bool isVisible) {
            if (!isVisible) wait->end();
        });
    });
    co_await suspension;
}

}  // namespace

Task<void> waitForInvisible(QWidget& window) {
    requireMainActor();
    const auto wait = std::make_shared<InvisibilityWait>();
    // Lives until the wait is over; going, it stops observing the window.
    std::unique_ptr<WindowVisibilityObserver> observer;
    auto waiting = withTaskCancellationHandler(suspendUntilEnded(window, wait, observer), [wait] { wait->end(); });
    co_await std::move(waiting);
}

Task<void> waitUntilInvisible(QWidget& window, Duration timeout) {
    requireMainActor();
    if (!window.isVisible()) co_return;
    auto contest = race(waitForInvisible(window), sleepUnlessCancelled(timeout));
    co_await std::move(contest);
}

}  // namespace vell
