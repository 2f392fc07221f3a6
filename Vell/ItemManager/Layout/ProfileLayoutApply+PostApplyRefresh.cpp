/*
 * After a layout apply, waits for the bar to settle, reads the items again and then rebuilds the
 * images of the three sections. The refresh runs as a main-loop task kept in tasks_, so it ends
 * with the object that owns it. A separate entry hands a refused apply to the maintenance code as
 * evidence about the hidden control item.
 */
#include "Vell/ItemManager/Layout/ProfileLayoutApply.h"

#include "Platform/Concurrency/MainActor.h"
#include "Platform/Concurrency/RunLoop.h"
#include "Platform/Concurrency/Sleep.h"
#include "Platform/Concurrency/TaskContext.h"
#include "Vell/ItemManager/Common/ItemImageUpdates.h"
#include "Vell/ItemManager/Common/LayoutSolver+Geometry.h"
#include "Vell/ItemManager/ControlItems/ControlItemMaintenance.h"
#include "Vell/ItemManager/ControlItems/HiddenControlItemRepair.h"
#include "Vell/ItemManager/Layout/LayoutSolver+ItemLookup.h"

#include <chrono>

namespace vell {

namespace {

// Long enough for the last move's windows to settle before the bar is read again.
constexpr Duration kPostApplyRefreshDelay = std::chrono::milliseconds(300);

}  // namespace

void ProfileLayoutApply::schedulePostApplyRefresh() {
    requireMainActor();
    tasks_.add(startTask(RunLoop::main(), postApplyRefresh()));
}

Task<void> ProfileLayoutApply::postApplyRefresh() {
    auto pausing = sleepUnlessCancelled(kPostApplyRefreshDelay);
    co_await std::move(pausing);
    // The apply's tasks are cancelled only as it goes away.
    if (isTaskCancelled()) co_return;
    // This pass must not apply a saved layout itself, since it follows directly on an apply.
    auto passing = dependencies_.cacheItemsRegardless(
        CacheOptions{.skipRecentMoveCheck = true, .resolveSourcePID = true, .skipSavedLayoutApply = true});
    co_await std::move(passing);
    // Checked again after the wait, because the owner may have gone away while the pass was
    // suspended and dependencies_ is used next.
    if (isTaskCancelled()) co_return;
    ItemImageUpdates* images = dependencies_.images();
    if (!images) co_return;
    images->manualCleanup();
    auto updating = images->forceUpdateCache(
        {MenuBarSectionName::visible, MenuBarSectionName::hidden, MenuBarSectionName::alwaysHidden}, std::nullopt);
    co_await std::move(updating);
}

void ProfileLayoutApply::checkParkedHiddenControlItem(std::string reason, const MenuBarItem& hiddenControlItem,
                                                      std::span<const MenuBarItem> items) {
    requireMainActor();
    // While the user drags an item, nothing is reported and the evidence is dropped, not queued.
    if (dependencies_.isDraggingMenuBarItem()) return;
    // The pair carries the hidden control item alone; its other half keeps its default.
    dependencies_.maintenance.repairParkedHiddenControlItem(
        {ParkedHiddenDividerEvidence::RefusedApply{std::move(reason)}}, ControlItemPair{.hidden = hiddenControlItem},
        LayoutSolver::displayBoundsOfAllScreens(dependencies_.platform),
        LayoutSolver::countOfEligibleNonControlItems(items));
}

}  // namespace vell
