/*
 * Carries out the moving half of a layout reset, once the section dividers are known. Items are
 * picked by comparing their current frames with the dividers' frames, then moved one at a time
 * beside the divider that borders the target section. A second pass works from a fresh reading and
 * fresh dividers, and only its failures are reported. After that the item cache must be published
 * again before the images are rebuilt from it. Input stays suspended from before the first move
 * until the images are refreshed.
 */
#include "Vell/ItemManager/Layout/LayoutReset.h"

#include "Platform/Concurrency/MainActor.h"
#include "Platform/Concurrency/RunLoop.h"
#include "Platform/Concurrency/Sleep.h"
#include "Vell/Foundation/ScreenGeometry.h"
#include "Vell/Input/InputSuspension.h"
#include "Vell/ItemManager/Common/EventError.h"
#include "Vell/ItemManager/Common/ItemImageUpdates.h"
#include "Vell/ItemManager/Common/MoveDestination.h"
#include "Vell/ItemManager/ControlItems/ControlItemDiscovery.h"
#include "Vell/ItemManager/ControlItems/ControlItemPair.h"
#include "Vell/ItemManager/ControlItems/SectionControlItems.h"
#include "Vell/ItemManager/Layout/LayoutResetDividers.h"
#include "Vell/ItemManager/Layout/LayoutResetError.h"
#include "Vell/ItemManager/Layout/NewLeftmostItemRelocator.h"
#include "Vell/Items/MenuBarItemReader.h"

#include <algorithm>
#include <chrono>

namespace vell {

namespace {

constexpr Duration kPauseBetweenPasses = std::chrono::milliseconds(200);
constexpr Duration kImageRefreshDelayWithoutDisplay = std::chrono::milliseconds(350);

// Sections lie side by side, with visible items to the right of the hidden divider. With that
// divider at x 500 to 520 and the always-hidden one at 300 to 310, an item at 520 to 540 is
// visible, one at 310 to 330 hidden and one at 280 to 300 always hidden. Touching edges count as
// inside; an item overlapping a divider is in no section and so gets moved.
bool isInResetTarget(const Rect& item, const Rect& hidden, const std::optional<Rect>& alwaysHidden,
                     LayoutResetTarget target) {
    switch (target) {
    case LayoutResetTarget::visible: return item.minX() >= hidden.maxX();
    // Without an always-hidden divider the hidden section has no left limit, so everything left of
    // the hidden divider belongs to it.
    case LayoutResetTarget::hidden: return item.maxX() <= hidden.minX() && (!alwaysHidden || item.minX() >= alwaysHidden->maxX());
    case LayoutResetTarget::alwaysHidden: return alwaysHidden && item.maxX() <= alwaysHidden->minX();
    }
    return false;
}

MoveOptions layoutResetMoveOptions() {
    return MoveOptions{.watchdogTimeout = std::chrono::seconds(6), .maxMoveAttempts = 8,
                       .hideCursorAcrossAttempts = true, .isUserInitiated = false};
}

}  // namespace

bool LayoutReset::isResetEligible(const MenuBarItem& item) {
    const MenuBarItemTag& tag = item.tag;
    // A generic Control Center item is turned away both while its source process is unknown and
    // once it counts as resolved.
    return tag != MenuBarItemTag::visibleControlItem() && tag.isMovable() &&
           !(tag.isControlCenterGenericItem() && !item.sourcePID) && tag.canBeHidden() &&
           !item.isResolvedControlCenterGenericItem() && !tag.isControlItem();
}

std::vector<MenuBarItem> LayoutReset::itemsNotInResetTarget(const Bridging& bridging,
                                                            const std::vector<MenuBarItem>& items,
                                                            const ControlItemPair& controlItems,
                                                            LayoutResetTarget target) {
    // The dividers' frames are read once for the whole list, each item's frame as it is tested.
    // The answer describes the bar at this moment and goes stale as soon as something moves.
    const Rect hidden = controlItems.hidden.currentBounds(bridging);
    std::optional<Rect> alwaysHidden;
    if (controlItems.alwaysHidden) alwaysHidden = controlItems.alwaysHidden->currentBounds(bridging);
    std::vector<MenuBarItem> outOfPlace;
    std::ranges::copy_if(items, std::back_inserter(outOfPlace), [&](const MenuBarItem& item) {
        return isResetEligible(item) && !isInResetTarget(item.currentBounds(bridging), hidden, alwaysHidden, target);
    });
    return outOfPlace;
}

std::optional<MoveDestination> LayoutReset::layoutResetDestination(const ControlItemPair& controlItems,
                                                                   LayoutResetTarget target) {
    switch (target) {
    case LayoutResetTarget::visible: return MoveDestination::rightOfItem(controlItems.hidden);
    case LayoutResetTarget::hidden: return MoveDestination::leftOfItem(controlItems.hidden);
    case LayoutResetTarget::alwaysHidden:
        if (!controlItems.alwaysHidden) return std::nullopt;
        return MoveDestination::leftOfItem(*controlItems.alwaysHidden);
    }
    return std::nullopt;
}

Task<int> LayoutReset::moveItemsForLayoutReset(std::vector<MenuBarItem> items, ControlItemPair controlItems,
                                               LayoutResetTarget target) {
    const auto destination = layoutResetDestination(controlItems, target);
    // The count here is the whole list, ineligible items included, since nothing was tried.
    if (!destination) co_return static_cast<int>(items.size());
    int failures = 0;
    for (const MenuBarItem& item : items) {
        if (!isResetEligible(item)) continue;
        // A failed move is caught, logged and counted, so one stubborn item does not keep the ones
        // after it from being moved.
        std::exception_ptr failure;
        try {
            auto moving = dependencies_.move(item, *destination, layoutResetMoveOptions());
            co_await std::move(moving);
        } catch (...) {
            failure = std::current_exception();
        }
        if (!failure) continue;
        dependencies_.log.error("Failed to move " + item.logDescription() + " during layout reset: " +
                                errorDescription(failure));
        ++failures;
    }
    co_return failures;
}

Task<int> LayoutReset::resetLayoutWithControlItems(ControlItemPair controlItems, std::vector<MenuBarItem> items,
                                                   LayoutResetTarget target) {
    requireMainActor();
    const std::optional<Started> started = dependencies_.started();
    // Tested before anything is closed or moved, so a reset that cannot run leaves the bar as it
    // was.
    if (!started) throw LayoutResetError(LayoutResetError::Kind::missingAppState);
    const Bridging& bridging = dependencies_.reader.bridging();
    started->sections.closeZelBar();
    InputSuspended inputSuspended(started->input);

    // Moving what already sits in the hidden section as well packs it against the divider.
    std::vector<MenuBarItem> firstPass = target == LayoutResetTarget::hidden
                                             ? items
                                             : itemsNotInResetTarget(bridging, items, controlItems, target);
    auto firstMoves = moveItemsForLayoutReset(std::move(firstPass), controlItems, target);
    // The first pass's failure count is dropped on purpose: an item that failed here but is still
    // out of place is found by the next reading and tried again, and only a second failure counts.
    co_await std::move(firstMoves);
    auto pausing = sleepUnlessCancelled(kPauseBetweenPasses);
    co_await std::move(pausing);

    auto reading = dependencies_.readActiveSpaceItems();
    std::vector<MenuBarItem> newItems = co_await std::move(reading);
    const auto newPair = dependencies_.discovery.controlItemPair(newItems);
    // Both the pass below and its filter dereference `newPair`, so an unusable pair has to end the
    // reset here. Items already moved by the first pass stay where they are.
    if (!areDividersUsableForReset(newPair, target)) {
        dependencies_.log.error("Layout reset aborted before pass 2: authoritative section dividers are unavailable");
        throw LayoutResetError(LayoutResetError::Kind::missingControlItems);
    }
    int failures = 0;
    std::vector<MenuBarItem> secondPass = itemsNotInResetTarget(bridging, newItems, *newPair, target);
    // When the first pass put everything in place, no further move is made and the answer stays 0.
    if (!secondPass.empty()) {
        dependencies_.log.debug("Layout reset pass 2: " + std::to_string(secondPass.size()) + " items not yet in " +
                   std::string(logWord(target)));
        auto secondMoves = moveItemsForLayoutReset(std::move(secondPass), *newPair, target);
        failures = co_await std::move(secondMoves);
    }

    // The cache is emptied before the wait begins, and this coroutine stays suspended until the
    // continuation is resumed, so the steps below do not run on the item cache from before the
    // reset.
    dependencies_.forgetItemCache();
    co_await withContinuation<void>([this](Continuation<void> continuation) {
        dependencies_.startBackgroundCacheWait(std::move(continuation));
    });
    // Lifted only after the wait: earlier, items that look new because the known identifiers were
    // wiped could be relocated out of the section just filled.
    dependencies_.newLeftmostItems.liftSuppression();
    ItemImageUpdates& images = started->images;
    images.clearAll();
    images.manualCleanup();
    // A cache that still names no display after the wait gets another 350 ms before the images are
    // captured.
    if (!dependencies_.itemCache.get().displayID) {
        auto waiting = sleepUnlessCancelled(kImageRefreshDelayWithoutDisplay);
        co_await std::move(waiting);
    }
    auto refreshing = images.forceUpdateCache(
        {MenuBarSectionName::visible, MenuBarSectionName::hidden, MenuBarSectionName::alwaysHidden}, std::nullopt);
    co_await std::move(refreshing);
    ScreenGeometry::invalidateMenuBarHeightCache();
    inputSuspended.end();
    co_return failures;
}

}  // namespace vell
