#include "Vell/ItemManager/Moves/MoveEngine.h"

#include "Platform/Concurrency/CancellationError.h"
#include "Platform/Concurrency/MainActor.h"
#include "Platform/Concurrency/RunLoop.h"
#include "Platform/Concurrency/WorkerPool.h"
#include "Platform/Platform.h"
#include "Vell/Foundation/MouseHelpers.h"
#include "Vell/Foundation/WithTimeout.h"
#include "Vell/Input/EventTap.h"
#include "Vell/ItemManager/Common/EventError.h"
#include "Vell/ItemManager/Moves/EventPosting.h"

namespace vell {

namespace {

// The events of a move's steps, which one transaction's taps watch: the press, the drag's steps, the release.
const std::vector<EventType> kMoveEventTypes = {EventType::leftMouseDown, EventType::leftMouseDragged,
                                                EventType::leftMouseUp};

// A null event whose user data is its own identity, which no other event of the process ever has.
Event makeMarker(EventSystem& events, const MenuBarItem& item) {
    auto marker = events.createNullEvent();
    if (!marker) throw EventError(EventError::Kind::eventCreationFailure, item);
    marker->setIntegerField(EventField::eventSourceUserData, static_cast<std::int64_t>(marker->identity()));
    return *marker;
}

// Enables the taps in list order, then sends the entry marker; stops where it finds itself cancelled. The taps and
// the context are the cycle's, lent: the cycle lets them go only once this task has ended, so none of them is ever
// released on the worker.
Task<void> armTaps(EventSystem& events, const std::vector<std::shared_ptr<EventTap>>& taps,
                   const EventContinuationContext& context) {
    for (const auto& tap : taps) {
        if (isTaskCancelled()) co_return;
        tap->start();
    }
    if (!isTaskCancelled()) post(events, context.entryEvent, context.firstLocation);
}

// Waits for the arming task to end; a cancelled one stops at its next check.
Task<void> awaitEnd(TaskHandle<void> armingTask) {
    if (!armingTask) co_return;
    try {
        co_await armingTask.value();
    } catch (...) {
        // How it ended is no concern of the cycle's, only that it has.
    }
}

}  // namespace

Task<void> MoveEngine::postEvent(Event event, MenuBarItem item, EventContinuationKind kind, Duration timeout,
                                         std::int64_t count) {
    MouseHelpers::hideCursor();
    const MouseHelpers::CursorShownOnExit shownOnExit;
    Event entryMarker = makeMarker(platform_.events(), item);
    Event exitMarker = makeMarker(platform_.events(), item);
    const ProcessID target = eventTargetPID(item, defaults_);
    event.setIntegerField(EventField::eventTargetUnixProcessID, target);
    auto context = std::make_shared<const EventContinuationContext>(EventContinuationContext{
        event, item, target, std::move(entryMarker), std::move(exitMarker), EventTapLocation::process(target),
        EventTapLocation::sessionEventTap()});
    auto cells = std::make_shared<EventContinuationCells>(count);
    auto taps = claimTapsForCycle(kind, {context, cells});
    const bool keepTaps = taps == transactionTaps_;
    const TaskContext* caller = co_await currentTaskContext();
    // A task of its own, so that cancelling the caller does not cut the cycle short.
    auto cycle = startTask(RunLoop::main(),
                           withTimeout(timeout * count, std::nullopt,
                                       awaitEventContinuation(context, cells, std::move(taps), keepTaps)),
                           caller->priority());
    std::exception_ptr failure;
    try {
        co_await cycle.value();
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure) co_return;
    try {
        std::rethrow_exception(failure);
    } catch (const TaskTimeoutError&) {
        throw EventError(EventError::Kind::eventOperationTimeout, item);
    } catch (const EventError&) {
        throw;
    } catch (...) {
        log_.debug("postEvent: event wait for " + item.logDescription() + " failed: " + errorDescription(failure));
        throw EventError(EventError::Kind::cannotComplete);
    }
}

std::shared_ptr<EventContinuationTaps> MoveEngine::claimTapsForCycle(EventContinuationKind kind,
                                                                     const EventContinuationSlot::Cycle& cycle) {
    const EventContinuationContext& context = *cycle.context;
    if (kind == EventContinuationKind::move && isHoldingMoveGate_.get()) {
        const bool idle = transactionTaps_ && !transactionTaps_->slot->current();
        if (!transactionTaps_ || (idle && !transactionTaps_->serves(kind, context))) {
            endTransactionTaps();
            transactionTaps_ =
                std::make_shared<EventContinuationTaps>(makeEventContinuationTaps(kind, context, kMoveEventTypes));
        }
        if (transactionTaps_->serves(kind, context) && transactionTaps_->slot->claim(cycle)) return transactionTaps_;
    }
    auto own = std::make_shared<EventContinuationTaps>(makeEventContinuationTaps(kind, context, {context.event.type()}));
    own->slot->claim(cycle);
    return own;
}

void MoveEngine::endTransactionTaps() {
    if (!transactionTaps_) return;
    for (const auto& tap : transactionTaps_->taps) tap->invalidate();
    transactionTaps_.reset();
}

Task<void> MoveEngine::awaitEventContinuation(std::shared_ptr<const EventContinuationContext> context,
                                              std::shared_ptr<EventContinuationCells> cells,
                                              std::shared_ptr<EventContinuationTaps> eventTaps, bool keepTaps) {
    requireMainActor();
    TaskContext* task = co_await currentTaskContext();
    const auto& taps = eventTaps->taps;
    TaskContext::HandlerId handler = 0;
    std::exception_ptr failure;
    try {
        co_await withContinuation<void>([&](Continuation<void> continuation) {
            // The continuation is in its slot before the handler can look for it, so a cancellation at any moment
            // finds it: one that came before the handler was installed runs the handler at once.
            cells->storeContinuation(std::move(continuation));
            handler = task->addCancellationHandler([cells] {
                cells->cancelArmingTask();
                cells->resumeOnce(std::make_exception_ptr(CancellationError()));
            });
            cells->storeArmingTask(startTask(WorkerPool::shared(), armTaps(platform_.events(), taps, *context), task->priority()),
                                   task->isCancelled());
        });
    } catch (...) {
        failure = std::current_exception();
    }
    if (handler != 0) task->removeCancellationHandler(handler);
    // The taps may bring the cycle back while its arming task is still inside its post.
    co_await awaitEnd(cells->takeArmingTask());
    // A transaction's taps stay on for its next cycle; they go with the transaction.
    if (!keepTaps) {
        for (const auto& tap : taps) tap->invalidate();
    }
    eventTaps->slot->release();
    if (failure) std::rethrow_exception(failure);
}

}  // namespace vell
