/*
 * Posts the events of a move step and waits for an item to answer. A changed window origin is
 * taken as the answer: a worker task polls the frame in a race with a time-out, and a failed race
 * surfaces as an EventError. The origin passed in must predate the events, or a move that has
 * already landed looks like silence and times out.
 */
#include "Vell/ItemManager/Moves/MoveEngine.h"

#include "Platform/Concurrency/CancellationError.h"
#include "Platform/Concurrency/MainActor.h"
#include "Platform/Concurrency/Sleep.h"
#include "Platform/Concurrency/WorkerPool.h"
#include "Shared/Diagnostics/DoubleDescription.h"
#include "Shared/WindowServer/Bridging.h"
#include "Vell/Foundation/MouseHelpers.h"
#include "Vell/Foundation/TaskTimeoutError.h"
#include "Vell/ItemManager/Common/EventError.h"
#include "Vell/ItemManager/Moves/MoveTransactionBudget.h"
#include "Vell/Items/MenuBarItemReader.h"

namespace vell {

namespace {

constexpr Duration kResponsePollInterval = std::chrono::milliseconds(10);

// The first origin of the item's window that is not `origin`, read at once and then every 10 ms.
Task<Point> pollForNewOrigin(const Bridging& bridging, MenuBarItem item, Point origin) {
    while (true) {
        // A window that stays put gives the loop no other reason to stop, so cancellation has to
        // be noticed here or in the sleep.
        checkCancellation();
        const auto frame = bridging.cgsGetScreenRectForWindow(item.windowID);
        if (!frame) throw EventError(EventError::Kind::missingItemBounds, item);
        // Any difference counts as a response, so the returned origin may be a position on the way
        // and need not be the destination.
        if (frame->origin != origin) co_return frame->origin;
        co_await sleep(kResponsePollInterval);
    }
}

}  // namespace

// Note the order: divisor comes before limit here, but after it in the budget's call.
Duration MoveEngine::stepTimeout(const MoveTransactionBudget& budget, std::int64_t divisor, Duration limit) {
    return budget.perAttemptBudget(limit, divisor);
}

Task<void> MoveEngine::postMoveStep(Event event, MenuBarItem item, Duration timeout, std::int64_t passes) {
    requireMainActor();
    co_await postEvent(std::move(event), std::move(item), EventContinuationKind::move, timeout, passes);
}

Task<Point> MoveEngine::waitForItemResponse(MenuBarItem item, Duration timeout, Point origin) {
    requireMainActor();
    MouseHelpers::hideCursor();
    // Lives until the coroutine ends, so it covers the normal return and every throw below.
    const MouseHelpers::CursorShownOnExit shownOnExit;
    // Off the main thread, so that the main thread serves other work between polls; cancelling the caller does
    // not shorten the wait, which ends at the latest with its time-out.
    auto race =
        startTask(WorkerPool::shared(), raceAgainstTimeout(timeout, pollForNewOrigin(reader_.bridging(), item, origin)));
    std::exception_ptr failure;
    Point moved;
    try {
        moved = co_await race.value();
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure) {
        log_.debug("Item responded to events with new origin: (" + doubleDescription(moved.x) + ", " +
                   doubleDescription(moved.y) + ")");
        co_return moved;
    }
    // Rethrown to sort the failure by type. An EventError, such as missing bounds from the poll,
    // passes unchanged; a time-out becomes itemResponseTimeout for this item; anything else,
    // cancellation included, is logged and becomes cannotComplete.
    try {
        std::rethrow_exception(failure);
    } catch (const EventError&) {
        throw;
    } catch (const TaskTimeoutError&) {
        throw EventError(EventError::Kind::itemResponseTimeout, item);
    } catch (...) {
        log_.debug("waitForItemResponse: wait for " + item.logDescription() + " failed: " + errorDescription(failure));
        throw EventError(EventError::Kind::cannotComplete);
    }
}

}  // namespace vell
