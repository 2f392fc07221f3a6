/*
 * Runs a move as a loop of attempts until the item is seen in place, a verdict gives up, or the
 * move is cancelled, superseded or out of time. runMoveAttempts() wraps the loop with the hidden
 * pointer and suspended input; repeatMoveAttempts() feeds each outcome to classifyMoveAttempt(),
 * whose counters steer the next attempt. makeMoveAttempt() reports failures as data, so the loop
 * alone decides on retries. Given-up moves pass through finishAbandonedMove(), which either
 * confirms a late landing or records the failure and throws. The circuit breaker hears only of
 * automatic moves.
 */
#include "Vell/ItemManager/Moves/MoveEngine.h"

#include "Platform/Concurrency/TaskContext.h"
#include "Platform/Platform.h"
#include "Platform/WindowServer/WindowServer.h"
#include "Shared/Diagnostics/DurationDescription.h"
#include "Vell/ItemManager/Common/EventError.h"
#include "Vell/ItemManager/Moves/MenuBarItemMovePolicy.h"
#include "Vell/ItemManager/Moves/MoveCircuitBreaker.h"
#include "Vell/ItemManager/Moves/MoveGeometry.h"
#include "Vell/ItemManager/Moves/MoveTransactionBudget.h"
#include "Vell/ItemManager/Moves/MoveTransportResult.h"
#include "Vell/Items/MenuBarItemFailureLedger.h"

#include <algorithm>
#include <chrono>
#include <optional>
#include <utility>

namespace vell {

namespace {

// The settle waits of both an attempt and the late confirmation use this pair; 24 polls at 25 ms
// come to 600 ms.
constexpr Duration kSettlePollInterval = std::chrono::milliseconds(25);
constexpr std::int64_t kSettlePolls = 24;

// Time used so far: a limit of 10 s with 7 s remaining gives 3 s.
Duration elapsed(const MoveTransactionBudget& budget) { return budget.limit() - budget.remaining(); }

// The reasons after which the item may still have landed late, so the final verdict looks once more.
bool allowsLateConfirmation(MoveAbandonReason reason) {
    switch (reason) {
        case MoveAbandonReason::targetMoved:
        case MoveAbandonReason::targetRetreating:
        case MoveAbandonReason::ownerAlwaysSilent:
        case MoveAbandonReason::ownerSilent:
        case MoveAbandonReason::noOwnerAndHostSilent:
        case MoveAbandonReason::overranDeadline:
        case MoveAbandonReason::budgetExhausted:
        case MoveAbandonReason::other: return true;
        // A refusal, an unresponsive owner, a vanished item or target, a stale plan, a superseded
        // move and an unsafe path get no second look.
        default: return false;
    }
}

// After these reasons the failure is written to the ledger against the item, provided that an
// error was kept.
bool isOwnerFailure(MoveAbandonReason reason) {
    return reason == MoveAbandonReason::ownerUnresponsive || reason == MoveAbandonReason::ownerAlwaysSilent ||
           reason == MoveAbandonReason::ownerSilent || reason == MoveAbandonReason::noOwnerAndHostSilent;
}

// An option of 0 or less still gives one attempt. The silent-host, refusal and retreat limits are
// not set here and keep their defaults of 2, 2 and 3.
MoveAttemptContext attemptContext(WindowServer& windowServer, const MenuBarItem& item, const MoveOptions& options,
                                  DisplayID displayID, bool isMarkedUnresponsive) {
    return {
        .maxAttempts = std::max<std::int64_t>(options.maxMoveAttempts, 1),
        .displayWidth = windowServer.displayBounds(displayID).width(),
        .isControlItem = item.tag.isControlItem(),
        .isMarkedUnresponsive = isMarkedUnresponsive,
        .isUnaddressableControlCenterSlot =
            item.tag.isMovable() && item.tag.isControlCenterGenericItem() && !item.sourcePID,
    };
}

// An attempt's error as the loop keeps it: a spent budget becomes the move's time-out.
std::exception_ptr attemptError(const std::exception_ptr& error, const MenuBarItem& item) {
    try {
        std::rethrow_exception(error);
    } catch (const MoveDeadlineExceeded&) {
        return std::make_exception_ptr(EventError(EventError::Kind::moveTimedOut, item));
    } catch (...) {
        return error;
    }
}

}  // namespace

// Also called when the item was in place without any event posted, so an earlier refusal is
// cleared then too.
void MoveEngine::recordMoveSuccess(const MenuBarItem& item) {
    failureLedger_->recordResponse(item);
    clearMacOSRefusal(item);
}

Task<void> MoveEngine::runMoveAttempts(MenuBarItem item, MoveDestination destination, DisplayID displayID,
                                               MoveOptions options, MoveTransactionBudget budget, SettledMovePair pair,
                                               CurrentMoveEndpoints firstEndpoints, InputSuspended inputSuspended) {
    log_.info("Moving " + item.logDescription() + " to " + destination.logString() + " on display " +
              std::to_string(displayID));
    // Tested before the breaker signal and the pointer change, so a move with nothing to do
    // neither counts towards a trip nor touches the pointer.
    if (isInPlace(firstEndpoints, destination)) {
        log_.debug("Item has correct position, cancelling move");
        recordMoveSuccess(item);
        co_return;
    }
    // The answer is not used: a trip caused by this signal does not stop the move that is already
    // under way.
    if (!options.isUserInitiated) circuitBreaker_->record(MoveCircuitBreaker::Signal::move(item.tag.tagIdentifier()));
    const MovePointer pointer = hidePointerForMove(options, budget);
    // The error is held back so that the pointer is restored and the input suspension ended on
    // success and failure alike, and only then thrown on.
    std::exception_ptr failure;
    try {
        co_await repeatMoveAttempts(item, destination, displayID, options, budget, std::move(pair),
                                    std::move(firstEndpoints));
    } catch (...) {
        failure = std::current_exception();
    }
    restorePointerAfterMove(pointer.location, pointer.cursorHidden, pointer.start);
    inputSuspended.end();
    if (failure) std::rethrow_exception(failure);
}

Task<void> MoveEngine::repeatMoveAttempts(MenuBarItem item, MoveDestination destination, DisplayID displayID,
                                                  MoveOptions options, MoveTransactionBudget budget,
                                                  SettledMovePair pair, CurrentMoveEndpoints firstEndpoints) {
    const MoveAttemptContext context =
        attemptContext(platform_.windowServer(), item, options, displayID, failureLedger_->isMarkedUnresponsive(item));
    // The starting position is the first entry that later readings of the target are compared
    // with. It must be read before `firstEndpoints` is moved from on the next line.
    MoveAttemptState state{.targetPositions = {firstEndpoints.target.bounds.minX()}};
    std::optional<CurrentMoveEndpoints> unattempted = std::move(firstEndpoints);
    std::exception_ptr lastError;
    for (;;) {
        // The classifier raises `attempts`, so before it runs this attempt is attempts + 1.
        // Afterwards `number` equals state.attempts.
        const std::int64_t number = state.attempts + 1;
        // Cancelled and superseded moves throw straight from the loop, with no breaker signal,
        // ledger entry or late confirmation.
        if (isTaskCancelled()) {
            log_.debug("move: cancelled before attempt " + std::to_string(number) + " for " + item.logDescription());
            throw EventError(EventError::Kind::cannotComplete);
        }
        if (options.shouldProceed && !options.shouldProceed()) {
            log_.debug("move: superseded before attempt " + std::to_string(number) + " for " + item.logDescription());
            throw EventError::moveSuperseded(item);
        }
        // `lastError` is still null here if no attempt was made. With the time used up,
        // finishAbandonedMove() skips its late look and throws.
        if (!(elapsed(budget) < budget.limit())) {
            log_.warning("move: " + item.logDescription() + " has been moving for " + wholeMilliseconds(elapsed(budget)) +
                         " ms; not starting attempt " + std::to_string(number));
            if (!options.isUserInitiated) circuitBreaker_->record(MoveCircuitBreaker::Signal::failedMove());
            co_await finishAbandonedMove(MoveAbandonReason::overranDeadline, item, destination, displayID,
                                         state.attempts, budget, lastError);
            co_return;
        }
        // The exchange hands the caller's reading to the first attempt only; later attempts get an
        // empty one and read the positions afresh.
        const MoveAttemptReport attempt = co_await makeMoveAttempt(item, destination, displayID, budget, state, context,
                                                                   pair, std::exchange(unattempted, std::nullopt));
        // Nothing was posted in this round, so it is not classified or counted.
        if (attempt.foundInPlace) {
            log_.debug("Item has correct position, finished with move");
            recordMoveSuccess(item);
            co_return;
        }
        // Overwritten on each round, so an attempt that posted its events without throwing clears
        // the error of the one before.
        lastError = attempt.error;
        const MoveAttemptVerdict verdict = classifyMoveAttempt(attempt.outcome, state, context);
        if (verdict.kind == MoveAttemptVerdict::Kind::landed) {
            log_.info("Move landed: " + item.logDescription() + " after " + std::to_string(number) + " attempt(s) via " +
                      std::string(moveStrategyName(attempt.strategy)));
            recordMoveSuccess(item);
            co_await recoverStuckItemAfterMove(item, destination, displayID);
            co_return;
        }
        if (verdict.kind == MoveAttemptVerdict::Kind::abandon) {
            logMoveAbandonment(verdict.reason, number, item, destination, state.targetPositions, context.maxAttempts,
                               lastError);
            // Sent before the late look, so an automatic move that is confirmed late has still
            // been counted as failed.
            if (!options.isUserInitiated) circuitBreaker_->record(MoveCircuitBreaker::Signal::failedMove());
            co_await finishAbandonedMove(verdict.reason, item, destination, displayID, state.attempts, budget,
                                         lastError);
            // Reached only when the late look found the item in place; otherwise the call above
            // has thrown.
            co_return;
        }
        log_.debug("Attempt " + std::to_string(number) +
                   (lastError ? " failed: " + errorDescription(lastError)
                              : std::string(" events succeeded but item not at destination, retrying")));
        co_await waitForMoveSpacing(budget);
    }
}

// Catches whatever the steps throw and returns it in the report, both as an error and as a failure
// kind.
Task<MoveEngine::MoveAttemptReport> MoveEngine::makeMoveAttempt(
    MenuBarItem item, MoveDestination destination, DisplayID displayID, MoveTransactionBudget budget,
    const MoveAttemptState& state, const MoveAttemptContext& context, SettledMovePair pair,
    std::optional<CurrentMoveEndpoints> reading) {
    MoveAttemptReport attempt;
    try {
        if (!reading) {
            auto fresh = settledMoveEndpoints(pair, item, destination.item, displayID, true);
            reading = co_await std::move(fresh);
        }
        const CurrentMoveEndpoints& endpoints = *reading;
        // A control item found in place before any attempt was verified may only look so: post anyway.
        if (isInPlace(endpoints, destination) &&
            (state.attempts + 1 < 2 || state.hasObservedOutcome || !context.isControlItem)) {
            // The first attempt accepts a control item as well. With one attempt counted and no
            // observed outcome, a control item goes on to the transport instead.
            attempt.foundInPlace = true;
            co_return attempt;
        }
        // After a refusal or a silent host, the next attempt asks the transport to anchor at the
        // item's source.
        const bool anchorAtSource = state.consecutiveRefusals > 0 || state.silentHostFailures > 0;
        // `endpoints` refers into `reading`, which is moved from here, so it must not be used
        // below this line.
        auto transport = transportMove(item, destination, displayID, budget, anchorAtSource, pair, std::move(reading));
        const MoveTransportResult result = co_await std::move(transport);
        // Stored before the checks that may throw, so the report names the strategy even when
        // verification fails.
        attempt.strategy = result.strategy;
        // The layout is given time to settle first, since a reading taken mid-change could miss a
        // landing.
        co_await waitForLayoutToSettle(item, destination.item, budget, kSettlePollInterval, kSettlePolls);
        auto verifying = settledMoveEndpoints(pair, item, destination.item, displayID, true);
        const auto verified = co_await std::move(verifying);
        const bool landed = isInPlace(verified, destination);
        const Duration used = result.operationTimeout;
        // A landing shortens the next time-out by a quarter, 200 ms becoming 150 ms; a miss keeps
        // the value used. An attempt that throws before this line leaves it unchanged.
        updateMoveOperationTimeout(landed ? used - used / 4 : used, item.tag);
        attempt.outcome = landed ? MoveAttemptOutcome::landed()
                                 : MoveAttemptOutcome::notLanded(result.leftAtStartingOrigin,
                                                                 verified.target.bounds.minX());
    } catch (...) {
        attempt.error = attemptError(std::current_exception(), item);
        attempt.outcome = MoveAttemptOutcome::failed(moveAttemptFailure(std::current_exception()));
    }
    co_return attempt;
}

Task<void> MoveEngine::waitForMoveSpacing(MoveTransactionBudget budget) {
    const Duration wait = co_await timeUntilNextMoveAllowed();
    if (wait > Duration::zero()) co_await budget.sleepWithinBudget(wait);
}

// Returns normally only for a late landing and throws in every other case. The late look comes
// first, so that a move which did succeed is recorded as a success and not as a failure.
Task<void> MoveEngine::finishAbandonedMove(MoveAbandonReason reason, MenuBarItem item,
                                                   MoveDestination destination, DisplayID displayID,
                                                   std::int64_t attempts, MoveTransactionBudget budget,
                                                   std::exception_ptr error) {
    if (allowsLateConfirmation(reason) && elapsed(budget) < budget.limit()) {
        const bool landed = co_await confirmLateLanding(item, destination, displayID, budget);
        if (landed) {
            log_.info("Move landed: " + item.logDescription() + " after " + std::to_string(attempts) +
                      " attempt(s); confirmed after stopping for " + std::string(moveAbandonReasonText(reason)));
            recordMoveSuccess(item);
            co_return;
        }
    }
    if (reason == MoveAbandonReason::budgetExhausted) co_await recoverStuckItemAfterMove(item, destination, displayID);
    // A refusal is stored apart from the ledger. The `error` test matters because
    // isDefinitiveMoveFailure() rethrows the pointer.
    if (reason == MoveAbandonReason::refusedByMacOS) {
        recordMacOSRefusal(item);
    } else if (isOwnerFailure(reason) && error) {
        failureLedger_->recordFailure(item, isDefinitiveMoveFailure(platform_.workspace(), error, item),
                                     ContinuousClock::now());
    }
    log_.info("Move verdict: " + std::string(moveAbandonReasonText(reason)) + " for " + item.logDescription() +
              " after " + std::to_string(attempts) + " attempt(s) in " + wholeMilliseconds(elapsed(budget)) + " ms");
    throw eventError(reason, item, destination.item, error);
}

Task<bool> MoveEngine::confirmLateLanding(MenuBarItem item, MoveDestination destination, DisplayID displayID,
                                                  MoveTransactionBudget budget) {
    // Running out of time here leaves finishAbandonedMove() as the move's time-out, before its
    // ledger entry and verdict line.
    try {
        co_await waitForLayoutToSettle(item, destination.item, budget, kSettlePollInterval, kSettlePolls);
    } catch (const MoveDeadlineExceeded&) {
        throw EventError(EventError::Kind::moveTimedOut, item);
    }
    // An error in this check must not replace the reason the move was given up for, so it only
    // counts as not landed.
    try {
        co_return co_await isItemAtDestination(item, destination, displayID);
    } catch (...) {
        // Not confirmed: the verdict follows.
    }
    co_return false;
}

}  // namespace vell
