/*
 * Provides two waits that a move depends on, both bounded by the transaction's budget. One races
 * the user's input pause against a time limit and turns the outcome into a return or an
 * EventError. The other polls the window frames of two items until two readings in a row agree,
 * and gives up without an error after a set number.
 */
#include "Vell/ItemManager/Moves/MoveEngine.h"

#include "Platform/Concurrency/MainActor.h"
#include "Platform/Concurrency/RunLoop.h"
#include "Platform/Concurrency/TaskHandle.h"
#include "Shared/Diagnostics/DurationDescription.h"
#include "Shared/WindowServer/Bridging.h"
#include "Vell/Foundation/TaskTimeoutError.h"
#include "Vell/ItemManager/Common/EventError.h"
#include "Vell/ItemManager/Moves/MoveTransactionBudget.h"
#include "Vell/Items/MenuBarItemReader.h"

#include <chrono>

namespace vell {

namespace {

constexpr Duration kInputPauseWaitCap = std::chrono::seconds(2);

using InputPauseWaitResult = MoveEngine::InputPauseWaitResult;

// A frame that could not be read is empty, and two empty ones compare equal, so windows that stay
// unreadable count as settled.
struct FramePair {
    std::optional<Rect> moving;
    std::optional<Rect> target;
    bool operator==(const FramePair&) const = default;
};

FramePair readFrames(const Bridging& bridging, const MenuBarItem& moving, const MenuBarItem& target) {
    return {bridging.cgsGetScreenRectForWindow(moving.windowID), bridging.cgsGetScreenRectForWindow(target.windowID)};
}

}  // namespace

// Takes options by reference, so the caller has to keep them alive until the wait ends; move()
// does so by awaiting it directly.
Task<void> MoveEngine::waitForInputPauseWithinBudget(MenuBarItem item, const MoveOptions& options,
                                                             bool skipInputPause, MoveTransactionBudget budget) {
    requireMainActor();
    if (skipInputPause) co_return;
    const Duration limit = budget.perAttemptBudget(kInputPauseWaitCap, 1);
    // Its own task, so that cancelling the transaction leaves the wait to end by its own outcomes or its limit.
    const auto race = startTask(RunLoop::main(),
                                raceAgainstTimeout(limit, waitForUserInputPause(options.requiredInputPause,
                                                                                options.inputPauseTimeout,
                                                                                options.shouldProceed)));
    try {
        const InputPauseWaitResult result = co_await resultOf(race);
        switch (result) {
            case InputPauseWaitResult::paused: co_return;
            case InputPauseWaitResult::timedOut: throw EventError(EventError::Kind::inputPauseTimedOut, item);
            case InputPauseWaitResult::superseded: throw EventError::moveSuperseded(item);
        }
    } catch (const EventError&) {
        // The errors thrown by the switch above land here and are passed on; without this handler
        // the catch-all below would swallow them.
        throw;
    } catch (const TaskTimeoutError&) {
        logInputPauseNotReached(item, limit);
        throw EventError(EventError::Kind::inputPauseTimedOut, item);
    } catch (...) {
        // Any other failure: the budget's end when that came first, else no move.
    }
    budget.throwIfSpent();
    logInputPauseNotReached(item, limit);
    throw EventError(EventError::Kind::cannotComplete);
}

void MoveEngine::logInputPauseNotReached(const MenuBarItem& item, Duration limit) const {
    log_.debug("move: input did not pause within " + durationDescription(limit) + " for " + item.logDescription());
}

Task<void> MoveEngine::waitForLayoutToSettle(MenuBarItem moving, MenuBarItem target,
                                                     MoveTransactionBudget budget, Duration pollInterval,
                                                     std::int64_t maxPolls) {
    requireMainActor();
    FramePair previous = readFrames(reader_.bridging(), moving, target);
    // With fewer than two polls there is nothing to compare, so the wait ends at once.
    if (maxPolls < 2) co_return;
    for (std::int64_t readings = 1;; ++readings) {
        budget.throwIfSpent();
        co_await budget.sleepWithinBudget(pollInterval);
        const FramePair current = readFrames(reader_.bridging(), moving, target);
        if (current == previous) co_return;
        // The reading before the loop counts as the first. With maxPolls 3 and a bar that keeps
        // moving, the frames are read three times with two sleeps between them, and then the wait
        // returns normally, so a return does not prove that the layout has settled.
        if (readings + 1 == maxPolls) {
            log_.debug("Layout still changing after " + std::to_string(maxPolls) + " polls while moving " +
                       moving.logDescription() + " relative to " + target.logDescription() + "; verifying anyway");
            co_return;
        }
        previous = current;
    }
}

}  // namespace vell
