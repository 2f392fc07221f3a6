/*
 * Holds the steps around a show's click that wait for the moved item, find it again and pick out
 * the window the click opened, and also the removal of an item's records. The show first waits for
 * the item's frame to change or to come to rest, then reads the item afresh, since its window may
 * have been replaced. All waits are bounded and end silently, so the show carries on with whatever
 * position the item has by then.
 */
#include "Vell/ItemManager/TemporaryShow/TemporaryShows.h"

#include "Platform/Concurrency/MainActor.h"
#include "Platform/Concurrency/RunLoop.h"
#include "Platform/Concurrency/Sleep.h"
#include "Platform/Concurrency/TaskHandle.h"
#include "Shared/WindowServer/Bridging.h"
#include "Vell/ItemManager/Layout/LayoutStore.h"
#include "Vell/Items/MenuBarItemReader.h"

#include <algorithm>
#include <chrono>

namespace vell {

namespace {

using namespace std::chrono_literals;

// About ten polls fit into the limit. It is checked before each pause, so the wait can run over by
// roughly one poll.
constexpr Duration kPromptArrivalLimit = 150ms;
constexpr Duration kPromptArrivalPoll = 15ms;
constexpr Duration kSettleLimit = 250ms;
constexpr Duration kSettlePoll = 20ms;

}  // namespace

// The sleep runs in a task of its own, so cancelling the caller is not meant to cut it short,
// unlike a sleepUnlessCancelled awaited directly.
Task<void> TemporaryShows::pauseToItsEnd(Duration duration) {
    auto pause = startTask(RunLoop::main(), sleepUnlessCancelled(duration));
    co_await pause.value();
}

// Prefers the listed item with the same window, then one with the same tag and process. With
// neither listed, the caller gets its old item back and must cope with stale data.
Task<MenuBarItem> TemporaryShows::refreshedItem(MenuBarItem item, DisplayID displayID) {
    const auto items = co_await reader_.currentItems(displayID, MenuBarWindowListOption::onScreen, true);
    const auto sameWindow =
        std::ranges::find_if(items, [&](const MenuBarItem& listed) { return listed.windowID == item.windowID; });
    if (sameWindow != items.end()) co_return *sameWindow;
    if (const MenuBarItem* sameTag = MenuBarItem::first(item.tag, item.process(), items)) co_return *sameTag;
    co_return item;
}

// Ends at the first frame whose origin differs from the one before the move. An unreadable frame
// counts as not moved yet, and reaching the limit is not reported.
Task<void> TemporaryShows::waitForItemToLeave(MenuBarItem item, Rect frameBefore) {
    requireMainActor();
    const ContinuousInstant deadline = ContinuousClock::now() + kPromptArrivalLimit;
    while (ContinuousClock::now() < deadline) {
        co_await pauseToItsEnd(kPromptArrivalPoll);
        const auto frame = reader_.bridging().cgsGetScreenRectForWindow(item.windowID);
        if (frame && frame->origin != frameBefore.origin) co_return;
    }
}

Task<void> TemporaryShows::waitForItemFrameToSettle(MenuBarItem item) {
    requireMainActor();
    const Bridging& bridging = reader_.bridging();
    const ContinuousInstant start = ContinuousClock::now();
    auto previous = bridging.cgsGetScreenRectForWindow(item.windowID);
    // The first read may itself use up the limit if the window server is slow.
    if (ContinuousClock::now() - start >= kSettleLimit) co_return;
    while (true) {
        co_await pauseToItsEnd(kSettlePoll);
        const auto current = bridging.cgsGetScreenRectForWindow(item.windowID);
        // Both reads must succeed, so two failed reads in a row are not taken for rest. With x
        // positions 900, 940 and 940 the wait ends at the third read, after about 40 ms.
        if (previous && current && *previous == *current) co_return;
        if (ContinuousClock::now() - start >= kSettleLimit) co_return;
        previous = current;
    }
}

// Looks through all owned candidates for a menu before it settles for a tall window, so a menu
// wins even when a 500-point ordinary window comes first in the list.
std::optional<WindowInfo> TemporaryShows::interfaceWindow(std::span<const WindowInfo> candidates,
                                                              const std::set<ProcessID>& interfacePIDs) {
    std::vector<WindowInfo> owned;
    std::ranges::copy_if(candidates, std::back_inserter(owned),
                         [&](const WindowInfo& window) { return interfacePIDs.contains(window.ownerPID); });
    const auto menu = std::ranges::find_if(owned, &TemporarilyShownItemContext::isMenuLevelWindow);
    if (menu != owned.end()) return *menu;
    const auto tall = std::ranges::find_if(owned, &TemporarilyShownItemContext::isTallerThanMenuBarItem);
    if (tall != owned.end()) return *tall;
    return std::nullopt;
}

void TemporaryShows::removeTemporarilyShownItem(const MenuBarItemTag& tag) {
    requireMainActor();
    const auto isOfTag = [&](const SharedContext& context) { return context->tag.isSameTag(tag); };
    while (true) {
        // Several records can carry the same tag. The search starts over after each erase because
        // erasing invalidates the iterator.
        const auto found = std::ranges::find_if(shownItems_, isOfTag);
        if (found == shownItems_.end()) break;
        log_.debug("Removing temporarily shown item from cache: " + tag.description());
        shownItems_.erase(found);
    }
    const std::string key = tag.tagIdentifier();
    bool removedRelocation = false;
    layout_.pendingRelocations().modify([&](auto& relocations) { removedRelocation = relocations.erase(key) > 0; });
    // The return destination is erased, and the store saved, only if a relocation was pending
    // under this key.
    if (!removedRelocation) return;
    layout_.pendingReturnDestinations().modify([&](auto& destinations) { destinations.erase(key); });
    layout_.savePendingRelocations();
}

}  // namespace vell
