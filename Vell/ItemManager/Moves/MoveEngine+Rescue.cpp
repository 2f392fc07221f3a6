/*
 * Moves a menu bar item that is blocked or parked to the right of the hidden control item. One
 * entry point does this outright and reports success; the other acts only when a move to the
 * always-hidden control item has left the item's window parked. Both read the current items to
 * find their anchor, share the same options apart from the watchdog, and log a failed move instead
 * of throwing it.
 */
#include "Vell/ItemManager/Moves/MoveEngine.h"

#include "Platform/Concurrency/MainActor.h"
#include "Shared/WindowServer/Bridging.h"
#include "Vell/ItemManager/Common/EventError.h"
#include "Vell/ItemManager/Common/MoveDestination.h"
#include "Vell/Items/MenuBarItemReader.h"

#include <algorithm>
#include <chrono>

namespace vell {

// Without a time-out, movePointerWatchdog derives one from the 8 attempts, which comes to 32.1 s.
// A given value replaces that.
MoveOptions MoveEngine::blockedItemMoveOptions(std::optional<Duration> watchdogTimeout) {
    return {.watchdogTimeout = watchdogTimeout, .maxMoveAttempts = 8, .hideCursorAcrossAttempts = true,
            .isUserInitiated = false};
}

bool MoveEngine::isWindowParked(const Bridging& bridging, const MenuBarItem& item) {
    const auto frame = bridging.cgsGetScreenRectForWindow(item.windowID);
    // A window with no frame counts as not parked, so no recovery is tried for it.
    return frame && isParkedFrame(*frame);
}

// False means that the hidden control item was absent or the move failed. An error from reading
// the items is not caught here and goes to the caller.
Task<bool> MoveEngine::rescueBlockedItem(MenuBarItem item) {
    requireMainActor();
    const auto items = co_await hooks_.readActiveSpaceItems();
    const auto hidden = std::ranges::find(items, MenuBarItemTag::hiddenControlItem(), &MenuBarItem::tag);
    if (hidden == items.end()) {
        log_.error("Cannot rescue blocked item " + item.logDescription() + ": hidden control item not found");
        co_return false;
    }
    std::exception_ptr failure;
    try {
        co_await move(item, MoveDestination::rightOfItem(*hidden), std::nullopt, true,
                      blockedItemMoveOptions(std::chrono::seconds(6)));
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure) co_return true;
    log_.error("Failed to rescue blocked item " + item.logDescription() + ": " + errorDescription(failure));
    co_return false;
}

Task<void> MoveEngine::recoverStuckItemAfterMove(MenuBarItem item, MoveDestination destination,
                                                         DisplayID displayID) {
    // The destination is compared by tag, and the item's frame is read afresh, so the test sees
    // where the window is now.
    if (destination.item.tag != MenuBarItemTag::alwaysHiddenControlItem() || !isWindowParked(reader_.bridging(), item)) {
        co_return;
    }
    log_.warning("Item " + item.logDescription() + " stuck at x=-1 after move - attempting recovery");
    const auto window = hooks_.controlItemWindowNumber(MenuBarSectionName::hidden);
    if (!window) {
        log_.error("Cannot recover item: missing hidden control item window");
        co_return;
    }
    const auto items = co_await hooks_.readActiveSpaceItems();
    // The anchor is found here by window number, not by tag as in rescueBlockedItem. A number
    // below 1 is refused even if an item carries it.
    const auto hidden = std::ranges::find(items, *window, &MenuBarItem::windowID);
    if (*window < 1 || hidden == items.end()) {
        log_.error("Cannot recover item: control item not found in menu bar items");
        co_return;
    }
    std::exception_ptr failure;
    try {
        // Stays on the display passed in, where rescueBlockedItem names none. Success or failure
        // shows up in the log alone.
        co_await move(item, MoveDestination::rightOfItem(*hidden), displayID, true, blockedItemMoveOptions(std::nullopt));
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        log_.error("Failed to recover " + item.logDescription() + " from blocked state: " + errorDescription(failure));
    } else {
        log_.info("Successfully recovered " + item.logDescription() + " from blocked state to visible section");
    }
}

}  // namespace vell
