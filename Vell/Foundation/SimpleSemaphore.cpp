#include "Vell/Foundation/SimpleSemaphore.h"

#include "Platform/Concurrency/Race.h"
#include "Platform/Concurrency/Sleep.h"

namespace vell {

SimpleSemaphore::SimpleSemaphore(std::int64_t value) : core_(std::make_shared<Core>(value)) {}

Task<void> SimpleSemaphore::wait() { return waitOn(core_); }

Task<void> SimpleSemaphore::waitOn(std::shared_ptr<Core> core) {
    co_await hopTo(core->executor);
    checkCancellation();  // a cancelled task never touches the count

    if (--core->value >= 0) co_return;

    // From here to the suspension nothing else runs on the actor, so the decrement and the queueing are
    // one step as far as signal and removeWaiter can tell.
    const auto id = core->nextWaiterId++;
    TaskContext* context = co_await currentTaskContext();
    const std::weak_ptr<Core> weakCore = core;
    const auto handlerId = context->addCancellationHandler([weakCore, id] {
        // Runs on whichever thread cancels: it only asks the actor to withdraw the claim.
        if (auto alive = weakCore.lock()) alive->executor.post([weakCore, id] {
            if (auto stillAlive = weakCore.lock()) stillAlive->removeWaiter(id);
        });
    });
    struct Unregister {
        TaskContext* context;
        TaskContext::HandlerId id;
        ~Unregister() { context->removeCancellationHandler(id); }
    } unregister{context, handlerId};

    auto enqueue = [&core, id](Continuation<void> continuation) { core->waiters.push_back({id, std::move(continuation)}); };
    co_await withContinuation<void>(enqueue);
}

void SimpleSemaphore::Core::signal() {
    if (++value > 0 || waiters.empty()) return;
    // The permit passes straight to the oldest waiter: value stays at or below zero, so nobody can overtake.
    auto next = std::move(waiters.front());
    waiters.pop_front();
    next.continuation.resume();
}

void SimpleSemaphore::Core::removeWaiter(std::uint64_t id) {
    for (auto it = waiters.begin(); it != waiters.end(); ++it) {
        if (it->id != id) continue;
        ++value;
        auto withdrawn = std::move(*it);
        waiters.erase(it);
        withdrawn.continuation.resumeThrowing(std::make_exception_ptr(CancellationError()));
        return;
    }
    // Not queued any more: signal handed it the permit first, and the wait returns normally.
}

Task<void> SimpleSemaphore::waitWithTimeout(Duration timeout) {
    auto core = core_;
    co_await hopTo(core->executor);

    auto acquired = std::make_shared<bool>(false);  // set by the waiting child, read once both have ended
    auto waiting = [](std::shared_ptr<Core> semaphore, std::shared_ptr<bool> gotPermit) -> Task<WaitOutcome> {
        co_await waitOn(std::move(semaphore));
        *gotPermit = true;
        co_return WaitOutcome::acquired;
    };
    auto sleeping = [](Duration delay) -> Task<WaitOutcome> {
        co_await sleep(delay);
        co_return WaitOutcome::timedOut;
    };

    auto outcome = WaitOutcome::timedOut;
    try {
        auto contest = race(waiting(core, acquired), sleeping(timeout));
        outcome = co_await std::move(contest);
    } catch (const CancellationError&) {
        if (*acquired) core->signal();  // handed a permit in the instant the caller was cancelled
        throw;
    }
    if (outcome == WaitOutcome::acquired) co_return;
    if (*acquired) core->signal();  // a permit that came too late goes on down the line
    throw TimeoutError();
}

Task<void> SimpleSemaphore::signal() {
    auto core = core_;
    co_await hopTo(core->executor);
    core->signal();
}

Task<std::int64_t> SimpleSemaphore::value() const {
    auto core = core_;
    co_await hopTo(core->executor);
    co_return core->value;
}

}  // namespace vell
