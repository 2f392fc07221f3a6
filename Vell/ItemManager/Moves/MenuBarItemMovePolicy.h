#pragma once

#include "Platform/Concurrency/Clock.h"
#include "Vell/ItemManager/Common/EventError.h"
#include "Vell/Items/MenuBarItem.h"

#include <cstdint>
#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The rules that judge each attempt of a move and name how a move ends.

namespace vell {

// Why a move is given up, in the order of their raw values.
enum class MoveAbandonReason {
    refusedByMacOS,
    targetMoved,
    targetRetreating,
    ownerUnresponsive,
    ownerAlwaysSilent,
    ownerSilent,
    noOwnerAndHostSilent,
    itemGone,
    destinationGone,
    staleDestination,
    superseded,
    overranDeadline,
    unsafePath,
    budgetExhausted,
    other,
};

// The reason's text in verdict log lines: "refused by macOS", "target moved", ….
std::string_view moveAbandonReasonText(MoveAbandonReason reason);

// What kind of failure an attempt that threw came to.
enum class MoveAttemptFailure {
    ownerSilent,
    ownerUnresponsive,
    itemGone,
    destinationGone,
    staleDestination,
    superseded,
    overranDeadline,
    unsafePath,
    other,
};

// The kind of the error an attempt threw; a spent budget counts as an overrun deadline.
MoveAttemptFailure moveAttemptFailure(const std::exception_ptr& error);

// What one attempt came to: landed, posted but not in place, or failed.
struct MoveAttemptOutcome {
    enum class Kind { landed, notLanded, failed };

    static MoveAttemptOutcome landed() { return {Kind::landed}; }
    // `returnedToStartingOrigin`: the item was left where it started after the release; `targetMinX`: the left
    // edge of the target item in the fresh reading, when seen.
    static MoveAttemptOutcome notLanded(bool returnedToStartingOrigin, std::optional<double> targetMinX) {
        return {Kind::notLanded, returnedToStartingOrigin, targetMinX};
    }
    static MoveAttemptOutcome failed(MoveAttemptFailure failure) { return {Kind::failed, false, std::nullopt, failure}; }

    Kind kind;
    bool returnedToStartingOrigin = false;
    std::optional<double> targetMinX;
    MoveAttemptFailure failure = MoveAttemptFailure::other;
};

// The classifier's answer: try again, accept, or give up for a reason.
struct MoveAttemptVerdict {
    enum class Kind { retry, landed, abandon };

    static MoveAttemptVerdict retry() { return {Kind::retry}; }
    static MoveAttemptVerdict landed() { return {Kind::landed}; }
    static MoveAttemptVerdict abandon(MoveAbandonReason reason) { return {Kind::abandon, reason}; }

    Kind kind;
    MoveAbandonReason reason = MoveAbandonReason::other;

    bool operator==(const MoveAttemptVerdict&) const = default;
};

// Fixed for one move: its limits and what is known of the item.
struct MoveAttemptContext {
    std::int64_t maxAttempts = 1;
    double displayWidth = 0;
    bool isControlItem = false;
    bool isMarkedUnresponsive = false;
    // A movable generic Control Center slot whose source process is unknown: no owner to address.
    bool isUnaddressableControlCenterSlot = false;
    std::int64_t silentHostLimit = 2;
    std::int64_t refusalLimit = 2;
    std::int64_t retreatWindow = 3;
};

// The attempt loop's counters, changed only by the classifier once the loop has begun.
struct MoveAttemptState {
    std::int64_t attempts = 0;
    std::int64_t consecutiveRefusals = 0;
    std::int64_t silentHostFailures = 0;
    bool hasObservedOutcome = false;
    // The target's left edge when the move began, then after every posted attempt that did not land.
    std::vector<double> targetPositions;
};

// Counts the attempt and judges its outcome.
MoveAttemptVerdict classifyMoveAttempt(const MoveAttemptOutcome& outcome, MoveAttemptState& state,
                                       const MoveAttemptContext& context);

// The error a move given up for `reason` throws: the last attempt's own error for the silent-owner and other
// reasons when it is an event error, else the reason's own.
EventError eventError(MoveAbandonReason reason, const MenuBarItem& item, const std::optional<MenuBarItem>& destination,
                      const std::exception_ptr& lastError);

// Whether the system's refusal to move an item (identifier, when it refused) lies less than 600 s before `now`,
// which the caller reads once for all entries; the section order leaves such items out until then.
bool isWithinMacOSRefusalCooldown(const std::pair<const std::string, ContinuousInstant>& refusal,
                                  ContinuousInstant now);

// Whether the last `window` changes between neighbouring positions all rise or all fall; a change of zero breaks
// the run, and it takes more than `window` positions.
bool isRetreating(const std::vector<double>& positions, std::int64_t window);

}  // namespace vell
