/*
 * Brings the caches back in line with the bar once an apply has ended: a task on the main run loop
 * waits a moment, reads the items again and then rebuilds the images of all three sections. The
 * task is kept in tasks_, so the caller goes on at once. Apart from that, a refused apply can be
 * passed on here as evidence for repairing the hidden divider.
 */
#include "Vell/ItemManager/MenuBarItemManager.h"

#include "Platform/Concurrency/RunLoop.h"
#include "Platform/Concurrency/Sleep.h"
#include "Platform/Concurrency/TaskContext.h"
#include "Vell/ImageCache/ItemImageUpdates.h"
#include "Vell/ItemManager/ControlItems/HiddenControlItemRepair.h"
#include "Vell/ItemManager/Layout/LayoutSolver+Geometry.h"
#include "Vell/ItemManager/Layout/LayoutSolver+ItemLookup.h"

#include <chrono>

namespace vell {

namespace {

// Long enough for the last move's windows to settle before the bar is read again.
constexpr Duration kPostApplyRefreshDelay = std::chrono::milliseconds(300);

}  // namespace

void MenuBarItemManager::schedulePostApplyRefresh() {
    tasks_.add(startTask(RunLoop::main(), postApplyRefresh(*this)));
}

Task<void> MenuBarItemManager::postApplyRefresh(MenuBarItemManager& manager) {
    auto pausing = sleepUnlessCancelled(kPostApplyRefreshDelay);
    co_await std::move(pausing);
    // The manager's tasks are cancelled only as it goes away.
    if (isTaskCancelled()) co_return;
    // With skipSavedLayoutApply set, this read does not set off another apply, which could
    // schedule a refresh in turn.
    auto passing = manager.cacheItemsRegardless(
        std::nullopt, CacheOptions{.skipRecentMoveCheck = true, .resolveSourcePID = true, .skipSavedLayoutApply = true});
    co_await std::move(passing);
    // Without collaborators there are no images to rebuild, but the item read above has still been
    // done.
    const auto started = manager.collaborators.get();
    if (!started) co_return;
    ItemImageUpdates& images = started->images;
    images.manualCleanup();
    auto updating = images.forceUpdateCache(
        {MenuBarSectionName::visible, MenuBarSectionName::hidden, MenuBarSectionName::alwaysHidden}, std::nullopt);
    co_await std::move(updating);
}

void MenuBarItemManager::checkParkedHiddenControlItem(std::string reason, const MenuBarItem& hiddenControlItem,
                                                      std::span<const MenuBarItem> items) {
    // During a drag the positions are in flux, so a divider that looks parked proves nothing.
    if (isDraggingMenuBarItem()) return;
    repairParkedHiddenControlItem({ParkedHiddenDividerEvidence::RefusedApply{std::move(reason)}},
                                  ControlItemPair{.hidden = hiddenControlItem},
                                  LayoutSolver::displayBoundsOfAllScreens(platform_),
                                  LayoutSolver::countOfEligibleNonControlItems(items));
}

}  // namespace vell
