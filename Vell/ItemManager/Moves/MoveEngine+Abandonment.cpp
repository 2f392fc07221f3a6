/*
 * Turns the end of a failed move into a log line and decides how heavily the failure weighs
 * against the item. logMoveAbandonment() picks the wording and level from the reason and fills in
 * positions, attempt numbers or the error text. isDefinitiveMoveFailure() sorts the error by type,
 * and its answer goes into the failure ledger when the owner was at fault. Neither changes the
 * engine's state.
 */
#include "Vell/ItemManager/Moves/MoveEngine.h"

#include "Platform/Concurrency/MainActor.h"
#include "Platform/Platform.h"
#include "Platform/Workspace/Workspace.h"
#include "Vell/ItemManager/Common/EventError.h"
#include "Vell/ItemManager/Moves/MenuBarItemMovePolicy.h"
#include "Vell/Items/SystemNamespaceNames.h"

#include <fmt/format.h>

namespace vell {

namespace {

// The last position needs at least two entries, because the first is the reading from the start of
// the move. {812.4, 790.6} gives "812" and "791"; {812.4} alone gives "812" and "?".
std::string position(const std::vector<double>& positions, bool last) {
    if (positions.empty() || (last && positions.size() < 2)) return "?";
    return fmt::format("{:.0f}", last ? positions.back() : positions.front());
}

std::string joinedPositions(const std::vector<double>& positions) {
    std::string text;
    for (const double value : positions) {
        if (!text.empty()) text += " → ";
        text += fmt::format("{:.0f}", value);
    }
    return text;
}

// The pointer is null when no attempt threw, and errorDescription() is then not called.
std::string errorText(const std::exception_ptr& error) {
    return error ? errorDescription(error) : "unknown error";
}

// False when no running application is found for the owner's process.
bool isOwnedByControlCenter(Workspace& workspace, const MenuBarItem& item) {
    const auto application = workspace.runningApplication(item.ownerPID);
    return application && application->bundleIdentifier == SystemNamespaceNames::controlCenter;
}

// The second test covers an item whose source process is unknown: its tag's namespace then decides
// in place of the owning process.
bool isHostedByControlCenter(Workspace& workspace, const MenuBarItem& item) {
    return isOwnedByControlCenter(workspace, item) ||
           (!item.sourcePID && item.tag.namespace_ == MenuBarItemTag::Namespace::controlCenter());
}

}  // namespace

// The switch has no default and each case returns, so a new reason needs its own case here or it
// leaves no log line. Superseded moves, silent owners and other errors go to debug, exhausted
// attempts to error and the remaining reasons to warning.
void MoveEngine::logMoveAbandonment(MoveAbandonReason reason, std::int64_t attemptNumber,
                                            const MenuBarItem& item, const MoveDestination& destination,
                                            const std::vector<double>& targetPositions, std::int64_t maxAttempts,
                                            const std::exception_ptr& error) const {
    requireMainActor();
    const std::string attempt = "Attempt " + std::to_string(attemptNumber);
    const std::string moving = item.logDescription();
    const std::string target = destination.item.logDescription();
    switch (reason) {
        case MoveAbandonReason::refusedByMacOS:
            return log_.warning(attempt + ": " + moving +
                                " returned to its starting origin after consecutive releases; abandoning the move");
        case MoveAbandonReason::targetMoved:
            return log_.warning(attempt + ": " + target + " moved from minX=" + position(targetPositions, false) +
                                " to minX=" + position(targetPositions, true) + "; abandoning the stale move");
        case MoveAbandonReason::targetRetreating:
            return log_.warning(attempt + ": " + target + " retreated on every recent attempt (" +
                                joinedPositions(targetPositions) + "); abandoning the move");
        case MoveAbandonReason::ownerUnresponsive:
            return log_.warning(attempt + ": " + moving + " owner is unresponsive");
        case MoveAbandonReason::ownerAlwaysSilent:
            return log_.warning(attempt + ": " + moving + " repeated its standing silent-owner failure");
        // These two reasons say little by themselves, so the line carries the text of the
        // attempt's error instead.
        case MoveAbandonReason::ownerSilent:
        case MoveAbandonReason::other:
            return log_.debug(attempt + " failed: " + errorText(error));
        case MoveAbandonReason::noOwnerAndHostSilent:
            return log_.warning(attempt + ": " + moving +
                                " has no owning app to address and its window host is silent; abandoning the move");
        case MoveAbandonReason::itemGone:
            return log_.warning(attempt + ": " + moving + " no longer reports bounds");
        case MoveAbandonReason::destinationGone:
            return log_.warning(attempt + ": " + target + " no longer reports bounds");
        case MoveAbandonReason::staleDestination:
            return log_.warning(attempt + ": " + target + " no longer matches the move plan");
        case MoveAbandonReason::superseded:
            return log_.debug("move: superseded during attempt " + std::to_string(attemptNumber) + " for " + moving);
        case MoveAbandonReason::overranDeadline:
            return log_.warning(attempt + ": the press on " + moving + " outlived its deadline");
        case MoveAbandonReason::unsafePath:
            return log_.warning(attempt + ": " + moving + " has no safe transport to the selected destination");
        case MoveAbandonReason::budgetExhausted:
            return log_.error("move: all " + std::to_string(maxAttempts) + " attempt(s) exhausted without verifying " +
                              moving + " reached " + destination.logString());
    }
}

// `error` must not be null, because it is rethrown to find its type; finishAbandonedMove() tests
// it first. The three kinds of time-out or unresponsive owner are definitive only for items hosted
// by Control Center, while other event errors and foreign exceptions are definitive for each item.
bool MoveEngine::isDefinitiveMoveFailure(Workspace& workspace, const std::exception_ptr& error,
                                                 const MenuBarItem& item) {
    try {
        std::rethrow_exception(error);
    } catch (const EventError& eventError) {
        switch (eventError.kind()) {
            case EventError::Kind::eventOperationTimeout:
            case EventError::Kind::itemResponseTimeout:
            case EventError::Kind::ownerUnresponsive:
                // A silent owner counts against the item only where Control Center hosts it.
                return isHostedByControlCenter(workspace, item);
            default: return true;
        }
    } catch (...) {
        return true;
    }
}

}  // namespace vell
