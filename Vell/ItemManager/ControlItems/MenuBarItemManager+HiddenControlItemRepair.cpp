/*
 * Rebuilds the hidden divider's status item when it stays unusable over several observations. Two
 * detectors feed this: one counts cache passes that find the hidden section out of order, the
 * other counts layout applies that leave the divider off every display. Each keeps a streak and a
 * flag on the manager, so one episode causes one rebuild, and a good observation clears both. The
 * rebuild picks a position from the stored ones, recreates the item and starts a delayed cache
 * pass that reads the bar again.
 */
#include "Vell/ItemManager/MenuBarItemManager.h"

#include "Platform/Concurrency/RunLoop.h"
#include "Platform/Concurrency/Sleep.h"
#include "Vell/ItemManager/Cache/CacheContext.h"
#include "Vell/ItemManager/ControlItems/ControlItem.h"
#include "Vell/ItemManager/ControlItems/ControlItemPair.h"
#include "Vell/ItemManager/ControlItems/HiddenControlItemRepair.h"
#include "Vell/ItemManager/Layout/LayoutSolver+Geometry.h"

#include <algorithm>

namespace vell {

namespace {

constexpr std::string_view kPreferredPosition = "Preferred Position";
// Gives the rebuilt item a moment in the bar before it is read again.
constexpr Duration kFollowUpDelay = std::chrono::milliseconds(100);

ControlItemStoredPositions storedPositions(const ControlItem& controlItem) {
    const auto stored = [&](ControlItemIdentifier identifier) {
        return controlItem.statusItemDefaultsValue(kPreferredPosition, rawValue(identifier));
    };
    // The order must match the fields of ControlItemStoredPositions, since all three have the same
    // type and a swap would compile.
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

// A refused apply counts as parked by itself; a mismatch counts only with at least one item on the
// wrong side.
bool isParkedReport(const ParkedHiddenDividerEvidence& evidence) {
    const auto* mismatch = std::get_if<ParkedHiddenDividerEvidence::BoundaryMismatch>(&evidence.report);
    return !mismatch || mismatch->count > 0;
}

}  // namespace

bool MenuBarItemManager::repairCollapsedHiddenControlItem(bool isHiddenSectionInOrder,
                                                          const ControlItemPair& controlItems,
                                                          std::int64_t managedItemCount) {
    // A provisional pair is no evidence either way, so the streak and the flag stay as they are.
    if (!controlItems.isAuthoritative()) return false;
    if (isHiddenSectionInOrder) {
        hiddenSectionCollapseStreak.set(0);
        didRecoverHiddenSectionForCurrentCollapse.set(false);
        return false;
    }
    // Passes one and two only count and pass three rebuilds. From pass four on the flag blocks
    // further rebuilds until a pass in order clears it.
    hiddenSectionCollapseStreak.set(hiddenSectionCollapseStreak.get() + 1);
    // The third collapsed pass in a row acts, once per episode.
    if (didRecoverHiddenSectionForCurrentCollapse.get() || hiddenSectionCollapseStreak.get() < 3) return false;
    ControlItem* controlItem = sectionControlItem(MenuBarSectionName::hidden);
    if (!controlItem) return false;
    // Set only after the control item is found, so an episode without one can still be repaired on
    // a later pass.
    didRecoverHiddenSectionForCurrentCollapse.set(true);
    rebuildHiddenControlItem(*controlItem, managedItemCount,
                             "Hidden section remained collapsed for " +
                                 std::to_string(hiddenSectionCollapseStreak.get()) +
                                 " authoritative cache passes; rebuilding H_ctrl",
                             CacheOptions{.skipRecentMoveCheck = true, .resolveSourcePID = true});
    return true;
}

bool MenuBarItemManager::repairParkedHiddenControlItem(const ParkedHiddenDividerEvidence& evidence,
                                                       const ControlItemPair& controlItems,
                                                       const std::vector<Rect>& displayBounds,
                                                       std::int64_t managedItemCount) {
    // Both signs are needed: a bad report with the divider on a display, or a parked divider with
    // a clean report, ends the episode and restarts the count.
    if (!isParkedReport(evidence) || !LayoutSolver::isOffAllDisplays(controlItems.hidden.bounds, displayBounds)) {
        resetParkedHiddenDividerMismatch();
        return false;
    }
    // The first parked apply gives 1 and returns false, and the second gives 2 and rebuilds. Later
    // ones are held back by the flag until a reset.
    parkedHiddenDividerMismatchStreak.set(parkedHiddenDividerMismatchStreak.get() + 1);
    // The second parked apply in a row acts, once per episode.
    if (didRecoverParkedHiddenDividerForCurrentMismatch.get() || parkedHiddenDividerMismatchStreak.get() < 2) {
        return false;
    }
    ControlItem* controlItem = sectionControlItem(MenuBarSectionName::hidden);
    if (!controlItem) return false;
    didRecoverParkedHiddenDividerForCurrentMismatch.set(true);
    // Unlike the collapse repair, the follow-up pass also bypasses the saved-layout cooldown,
    // because this repair answers a layout apply that has just failed.
    rebuildHiddenControlItem(*controlItem, managedItemCount,
                             "H_ctrl remained parked through " +
                                 std::to_string(parkedHiddenDividerMismatchStreak.get()) +
                                 " authoritative applies (" + evidenceText(evidence) + "); rebuilding it",
                             CacheOptions{.skipRecentMoveCheck = true, .resolveSourcePID = true,
                                          .bypassSavedLayoutCooldown = true});
    return true;
}

// Clears the streak and the flag together; clearing the streak alone would leave the next episode
// blocked.
void MenuBarItemManager::resetParkedHiddenDividerMismatch() {
    parkedHiddenDividerMismatchStreak.set(0);
    didRecoverParkedHiddenDividerForCurrentMismatch.set(false);
}

void MenuBarItemManager::rebuildHiddenControlItem(ControlItem& controlItem, std::int64_t managedItemCount,
                                                  const std::string& reason, CacheOptions followUpOptions) {
    // The stored positions are read before the rebuild, while they still show the order that led
    // to it.
    const auto position = hiddenControlItemRebuildPosition(managedItemCount, storedPositions(controlItem));
    log_.warning(reason + rebuildPositionWording(position));
    // None means that no new position is given, which the log line words as keeping the stored
    // one.
    controlItem.rebuildStatusItem(position ? std::optional(position->value) : std::nullopt);
    // Only the manager keeps the follow-up pass, which ends with it.
    tasks_.add(startTask(RunLoop::main(), repairFollowUpPass(*this, followUpOptions)));
}

// The options are taken by value because the coroutine outlives the call that starts it. The
// manager is held by reference, so it has to outlive the task.
Task<void> MenuBarItemManager::repairFollowUpPass(MenuBarItemManager& manager, CacheOptions options) {
    co_await sleepUnlessCancelled(kFollowUpDelay);
    // Checked after the sleep so that a pass cancelled meanwhile ends without touching the
    // manager.
    if (isTaskCancelled()) co_return;
    co_await manager.cacheItemsRegardless(std::nullopt, options);
}

}  // namespace vell
