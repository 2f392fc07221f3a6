/*
 * Decides from repeated observations when the hidden divider's status item has to be replaced, and
 * replaces it. One detector watches for a collapsed hidden section, the other for a divider off
 * every display; each keeps its own streak and its own once-per-episode flag, and both end in the
 * same rebuild. The rebuild chooses a position from the stored ones, replaces the status item and
 * starts a delayed cache pass. The detectors need the good observations as well as the bad ones,
 * since a good one is what clears the streak and allows the next repair.
 */
#include "Vell/ItemManager/ControlItems/ControlItemMaintenance.h"

#include "Platform/Concurrency/MainActor.h"
#include "Platform/Concurrency/RunLoop.h"
#include "Platform/Concurrency/Sleep.h"
#include "Platform/Concurrency/TaskContext.h"
#include "Vell/ItemManager/Common/LayoutSolver+Geometry.h"
#include "Vell/ItemManager/ControlItems/ControlItem.h"
#include "Vell/ItemManager/ControlItems/ControlItemDiscovery.h"
#include "Vell/ItemManager/ControlItems/HiddenControlItemRepair.h"

#include <chrono>

namespace vell {

namespace {

constexpr std::string_view kPreferredPosition = "Preferred Position";
constexpr Duration kFollowUpDelay = std::chrono::milliseconds(100);

// Reads the positions of all three dividers through the one control item at hand, in the order
// visible, hidden, always hidden.
ControlItemStoredPositions storedPositions(const ControlItem& controlItem) {
    const auto stored = [&](ControlItemIdentifier identifier) {
        return controlItem.statusItemDefaultsValue(kPreferredPosition, rawValue(identifier));
    };
    return {stored(ControlItemIdentifier::visible), stored(ControlItemIdentifier::hidden),
            stored(ControlItemIdentifier::alwaysHidden)};
}

std::string evidenceText(const ParkedHiddenDividerEvidence& evidence) {
    if (const auto* refusal = std::get_if<ParkedHiddenDividerEvidence::RefusedApply>(&evidence.report)) {
        return "refused " + refusal->applyName + " apply";
    }
    return std::to_string(std::get<ParkedHiddenDividerEvidence::BoundaryMismatch>(evidence.report).count) +
           "-item boundary mismatch";
}

// A refused apply counts whatever its name. A boundary mismatch counts only with at least one
// item, so a count of 0 ends the episode like a good observation.
bool isParkedReport(const ParkedHiddenDividerEvidence& evidence) {
    const auto* mismatch = std::get_if<ParkedHiddenDividerEvidence::BoundaryMismatch>(&evidence.report);
    return !mismatch || mismatch->count > 0;
}

}  // namespace

bool ControlItemMaintenance::repairCollapsedHiddenControlItem(bool isHiddenSectionInOrder,
                                                              const ControlItemPair& controlItems,
                                                              std::int64_t managedItemCount) {
    requireMainActor();
    // A pair that is not authoritative neither counts nor resets: collapsed, not authoritative,
    // collapsed leaves the streak at 2.
    if (!controlItems.isAuthoritative()) return false;
    if (isHiddenSectionInOrder) {
        hiddenSectionCollapseStreak_ = 0;
        didRecoverHiddenSectionForCurrentCollapse_ = false;
        return false;
    }
    ++hiddenSectionCollapseStreak_;
    // The third collapsed pass in a row acts, once per episode.
    if (didRecoverHiddenSectionForCurrentCollapse_ || hiddenSectionCollapseStreak_ < 3) return false;
    ControlItem* controlItem = discovery_.sectionControlItem(MenuBarSectionName::hidden);
    if (!controlItem) return false;
    // Set only once there is a control item to rebuild. Without one the streak stays at 3 or more
    // with the flag clear, so the next collapsed pass tries again.
    didRecoverHiddenSectionForCurrentCollapse_ = true;
    rebuildHiddenControlItem(*controlItem, managedItemCount,
                             "Hidden section remained collapsed for " + std::to_string(hiddenSectionCollapseStreak_) +
                                 " authoritative cache passes; rebuilding H_ctrl",
                             CacheOptions{.skipRecentMoveCheck = true, .resolveSourcePID = true});
    return true;
}

bool ControlItemMaintenance::repairParkedHiddenControlItem(const ParkedHiddenDividerEvidence& evidence,
                                                           const ControlItemPair& controlItems,
                                                           const std::vector<Rect>& displayBounds,
                                                           std::int64_t managedItemCount) {
    requireMainActor();
    // Judged by the bounds the pair was captured with, not by a new reading. The reset makes the
    // streak strictly consecutive: parked, on screen, parked reaches only 1.
    if (!isParkedReport(evidence) || !LayoutSolver::isOffAllDisplays(controlItems.hidden.bounds, displayBounds)) {
        resetParkedHiddenDividerMismatch();
        return false;
    }
    ++parkedHiddenDividerMismatchStreak_;
    // The second parked apply in a row acts, once per episode.
    if (didRecoverParkedHiddenDividerForCurrentMismatch_ || parkedHiddenDividerMismatchStreak_ < 2) return false;
    ControlItem* controlItem = discovery_.sectionControlItem(MenuBarSectionName::hidden);
    if (!controlItem) return false;
    // Set after the lookup, as in the collapse repair; if the control item was missing at the
    // second parked apply, the third one rebuilds and logs a streak of 3.
    didRecoverParkedHiddenDividerForCurrentMismatch_ = true;
    rebuildHiddenControlItem(*controlItem, managedItemCount,
                             "H_ctrl remained parked through " + std::to_string(parkedHiddenDividerMismatchStreak_) +
                                 " authoritative applies (" + evidenceText(evidence) + "); rebuilding it",
                             CacheOptions{.skipRecentMoveCheck = true, .resolveSourcePID = true,
                                          .bypassSavedLayoutCooldown = true});
    return true;
}

// The streak and the flag have to go together: a flag left set would block the repair of the next
// episode, and a streak left at 1 would let a single parked apply trigger it.
void ControlItemMaintenance::resetParkedHiddenDividerMismatch() {
    requireMainActor();
    parkedHiddenDividerMismatchStreak_ = 0;
    didRecoverParkedHiddenDividerForCurrentMismatch_ = false;
}

void ControlItemMaintenance::rebuildHiddenControlItem(ControlItem& controlItem, std::int64_t managedItemCount,
                                                      const std::string& reason, CacheOptions followUpOptions) {
    // The stored positions are read before the status item is replaced. When no position can be
    // chosen, the rebuild still goes ahead and is given none.
    const auto position = hiddenControlItemRebuildPosition(managedItemCount, storedPositions(controlItem));
    log_.warning(reason + rebuildPositionWording(position));
    controlItem.rebuildStatusItem(position ? std::optional(position->value) : std::nullopt);
    // Only the upkeep keeps the follow-up pass, which ends with it.
    tasks_.add(startTask(RunLoop::main(), repairFollowUpPass(followUpOptions)));
}

Task<void> ControlItemMaintenance::repairFollowUpPass(CacheOptions options) {
    co_await sleepUnlessCancelled(kFollowUpDelay);
    // Checked after the wait and before `cacheItems_` is touched: when the cancellation comes from
    // the upkeep being destroyed, that member is going away with it.
    if (isTaskCancelled()) co_return;
    co_await cacheItems_(options);
}

}  // namespace vell
