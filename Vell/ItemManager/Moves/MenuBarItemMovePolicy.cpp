/*
 * Turns what one attempt at moving an item brought into a verdict: landed, retry, or abandon with
 * a reason. classifyMoveAttempt() counts the attempt and branches on the outcome;
 * moveAttemptFailure() reduces an exception to the failure such an outcome carries, and
 * eventError() turns the reason for giving up back into an error. Refusals, silent hosts and
 * target positions add up in the caller's MoveAttemptState, so one state must serve all attempts
 * of a move and the next move needs a fresh one. isRetreating() and the refusal cooldown work on
 * their arguments alone.
 */
#include "Vell/ItemManager/Moves/MenuBarItemMovePolicy.h"

#include "Vell/ItemManager/Moves/MoveTransactionBudget.h"

#include <algorithm>
#include <cmath>

namespace vell {

namespace {

using Kind = EventError::Kind;

constexpr Duration kRefusalCooldown = std::chrono::seconds(600);

MoveAttemptFailure failureOf(Kind kind) {
    // Both timeouts mean the same to the policy: silence, which may be retried. A kind without a
    // case becomes `other`, which may be retried too.
    switch (kind) {
        case Kind::eventOperationTimeout:
        case Kind::itemResponseTimeout: return MoveAttemptFailure::ownerSilent;
        case Kind::ownerUnresponsive: return MoveAttemptFailure::ownerUnresponsive;
        case Kind::missingItemBounds: return MoveAttemptFailure::itemGone;
        case Kind::missingDestinationBounds: return MoveAttemptFailure::destinationGone;
        case Kind::staleDestination: return MoveAttemptFailure::staleDestination;
        case Kind::moveSuperseded: return MoveAttemptFailure::superseded;
        case Kind::moveTimedOut: return MoveAttemptFailure::overranDeadline;
        case Kind::unsafeMovePath: return MoveAttemptFailure::unsafePath;
        default: return MoveAttemptFailure::other;
    }
}

MoveAttemptVerdict classifyNotLanded(const MoveAttemptOutcome& outcome, MoveAttemptState& state,
                                     const MoveAttemptContext& context, bool attemptsRemain) {
    state.hasObservedOutcome = true;
    // Counts refusals in a row; a limit below 1 works as 1. With a limit of 2, the first refusal
    // goes on to the checks below and the second abandons even if attempts remain. A failed
    // attempt in between does not reset the count; an unlanded item that did not return to its
    // start does.
    if (outcome.returnedToStartingOrigin) {
        // Decided before the target is looked at: the system put the item back twice in a row.
        if (++state.consecutiveRefusals >= std::max<std::int64_t>(context.refusalLimit, 1)) {
            return MoveAttemptVerdict::abandon(MoveAbandonReason::refusedByMacOS);
        }
    } else {
        state.consecutiveRefusals = 0;
    }
    if (outcome.targetMinX) {
        state.targetPositions.push_back(*outcome.targetMinX);
        // Measured from the first recorded position, so slow drift adds up. On a display 1440
        // wide, a target first seen at 100 and now at 1600 has moved 1500 and ends the move;
        // exactly 1440 does not.
        if (std::abs(*outcome.targetMinX - state.targetPositions.front()) > context.displayWidth) {
            return MoveAttemptVerdict::abandon(MoveAbandonReason::targetMoved);
        }
    }
    // Tested after the newest position is recorded and before the budget, so a retreating target
    // is named as the reason even on the last attempt.
    if (isRetreating(state.targetPositions, context.retreatWindow)) {
        return MoveAttemptVerdict::abandon(MoveAbandonReason::targetRetreating);
    }
    return attemptsRemain ? MoveAttemptVerdict::retry() : MoveAttemptVerdict::abandon(MoveAbandonReason::budgetExhausted);
}

MoveAttemptVerdict classifyFailure(MoveAttemptFailure failure, MoveAttemptState& state,
                                   const MoveAttemptContext& context, bool attemptsRemain) {
    const auto retryOr = [&](MoveAbandonReason reason) {
        return attemptsRemain ? MoveAttemptVerdict::retry() : MoveAttemptVerdict::abandon(reason);
    };
    switch (failure) {
        case MoveAttemptFailure::ownerSilent:
            if (context.isMarkedUnresponsive) return MoveAttemptVerdict::abandon(MoveAbandonReason::ownerAlwaysSilent);
            // Silent failures of such a slot are totalled, not counted in a row: a different
            // outcome in between does not reset them here. Below the limit they follow the plain
            // retry rule.
            if (context.isUnaddressableControlCenterSlot &&
                ++state.silentHostFailures >= std::max<std::int64_t>(context.silentHostLimit, 1)) {
                return MoveAttemptVerdict::abandon(MoveAbandonReason::noOwnerAndHostSilent);
            }
            return retryOr(MoveAbandonReason::ownerSilent);
        case MoveAttemptFailure::other: return retryOr(MoveAbandonReason::other);
        // From here down the failures abandon at once, however many attempts remain.
        case MoveAttemptFailure::ownerUnresponsive: return MoveAttemptVerdict::abandon(MoveAbandonReason::ownerUnresponsive);
        case MoveAttemptFailure::itemGone: return MoveAttemptVerdict::abandon(MoveAbandonReason::itemGone);
        case MoveAttemptFailure::destinationGone: return MoveAttemptVerdict::abandon(MoveAbandonReason::destinationGone);
        case MoveAttemptFailure::staleDestination: return MoveAttemptVerdict::abandon(MoveAbandonReason::staleDestination);
        case MoveAttemptFailure::superseded: return MoveAttemptVerdict::abandon(MoveAbandonReason::superseded);
        case MoveAttemptFailure::overranDeadline: return MoveAttemptVerdict::abandon(MoveAbandonReason::overranDeadline);
        case MoveAttemptFailure::unsafePath: return MoveAttemptVerdict::abandon(MoveAbandonReason::unsafePath);
    }
    return retryOr(MoveAbandonReason::other);
}

}  // namespace

std::string_view moveAbandonReasonText(MoveAbandonReason reason) {
    switch (reason) {
        case MoveAbandonReason::refusedByMacOS: return "refused by macOS";
        case MoveAbandonReason::targetMoved: return "target moved";
        case MoveAbandonReason::targetRetreating: return "target retreating";
        case MoveAbandonReason::ownerUnresponsive: return "owner unresponsive";
        case MoveAbandonReason::ownerAlwaysSilent: return "owner always silent";
        case MoveAbandonReason::ownerSilent: return "owner silent";
        case MoveAbandonReason::noOwnerAndHostSilent: return "no owner to address and host silent";
        case MoveAbandonReason::itemGone: return "item gone";
        case MoveAbandonReason::destinationGone: return "destination gone";
        case MoveAbandonReason::staleDestination: return "stale destination";
        case MoveAbandonReason::superseded: return "superseded";
        case MoveAbandonReason::overranDeadline: return "overran deadline";
        case MoveAbandonReason::unsafePath: return "unsafe path";
        case MoveAbandonReason::budgetExhausted: return "budget exhausted";
        case MoveAbandonReason::other: return "other";
    }
    return "other";
}

MoveAttemptFailure moveAttemptFailure(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const EventError& eventError) {
        return failureOf(eventError.kind());
    } catch (const MoveDeadlineExceeded&) {
        return MoveAttemptFailure::overranDeadline;
    } catch (...) {
        return MoveAttemptFailure::other;
    }
}

MoveAttemptVerdict classifyMoveAttempt(const MoveAttemptOutcome& outcome, MoveAttemptState& state,
                                       const MoveAttemptContext& context) {
    ++state.attempts;
    // The attempt just made is already counted: with maxAttempts 3, the first two leave attempts
    // and the third does not. A maximum below 1 allows one attempt.
    const bool attemptsRemain = state.attempts < std::max<std::int64_t>(context.maxAttempts, 1);
    switch (outcome.kind) {
        case MoveAttemptOutcome::Kind::landed:
            state.hasObservedOutcome = true;
            return MoveAttemptVerdict::landed();
        case MoveAttemptOutcome::Kind::notLanded: return classifyNotLanded(outcome, state, context, attemptsRemain);
        case MoveAttemptOutcome::Kind::failed: return classifyFailure(outcome.failure, state, context, attemptsRemain);
    }
    return MoveAttemptVerdict::abandon(MoveAbandonReason::other);
}

EventError eventError(MoveAbandonReason reason, const MenuBarItem& item, const std::optional<MenuBarItem>& destination,
                      const std::exception_ptr& lastError) {
    switch (reason) {
        case MoveAbandonReason::refusedByMacOS: return {Kind::dropReverted, item};
        case MoveAbandonReason::targetMoved:
        case MoveAbandonReason::targetRetreating:
        case MoveAbandonReason::staleDestination: return {Kind::staleDestination, item};
        case MoveAbandonReason::ownerUnresponsive: return {Kind::ownerUnresponsive, item};
        case MoveAbandonReason::itemGone: return {Kind::missingItemBounds, item};
        // Names the destination item as the missing one, or the moved item when no destination
        // item is given.
        case MoveAbandonReason::destinationGone: return {Kind::missingDestinationBounds, destination.value_or(item)};
        case MoveAbandonReason::superseded: return {Kind::moveSuperseded, item};
        case MoveAbandonReason::overranDeadline: return {Kind::moveTimedOut, item};
        case MoveAbandonReason::unsafePath: return {Kind::unsafeMovePath, item};
        case MoveAbandonReason::budgetExhausted: return EventError(Kind::cannotComplete);
        // These reasons have no error kind of their own here, so they go on to the last error,
        // which can tell more.
        case MoveAbandonReason::ownerAlwaysSilent:
        case MoveAbandonReason::ownerSilent:
        case MoveAbandonReason::noOwnerAndHostSilent:
        case MoveAbandonReason::other: break;
    }
    // An EventError is passed on as it was; another type, or none at all, gives cannotComplete.
    if (lastError) {
        try {
            std::rethrow_exception(lastError);
        } catch (const EventError& error) {
            return error;
        } catch (...) {
        }
    }
    return EventError(Kind::cannotComplete);
}

bool isRetreating(const std::vector<double>& positions, std::int64_t window) {
    // A window of n changes needs n + 1 positions, which also keeps `index - 1` below from going
    // under zero. Window 3 over 500, 100, 90, 80, 70 looks at 100 to 70 and finds three falls, so
    // the result is true; a repeated value among them makes it false.
    if (window <= 0 || positions.size() <= static_cast<std::size_t>(window)) return false;
    bool allRising = true;
    bool allFalling = true;
    for (std::size_t index = positions.size() - static_cast<std::size_t>(window); index < positions.size(); ++index) {
        const double change = positions[index] - positions[index - 1];
        allRising = allRising && change > 0;
        allFalling = allFalling && change < 0;
    }
    return allRising || allFalling;
}

bool isWithinMacOSRefusalCooldown(const std::pair<const std::string, ContinuousInstant>& refusal,
                                  ContinuousInstant now) {
    // Strict, so a refusal 599 s ago still counts and one 600 s ago does not. The string of the
    // pair is not looked at.
    return now - refusal.second < kRefusalCooldown;
}

}  // namespace vell
