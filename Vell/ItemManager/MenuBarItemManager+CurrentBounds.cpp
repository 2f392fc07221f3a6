/*
 * Gives fresh positions: the frame of one item, and the items of the active space. For a single
 * item the window server is asked first by window ID; only when it has no frame is the on-screen
 * list read again and searched in passes from strictest to loosest. If that fails too, the caller
 * gets a missingItemBounds error.
 */
#include "Vell/ItemManager/MenuBarItemManager.h"

#include "Platform/Concurrency/MainActor.h"
#include "Shared/WindowServer/Bridging.h"
#include "Vell/ItemManager/Common/EventError.h"
#include "Vell/Items/MenuBarItem+EnumerationSnapshot.h"
#include "Vell/Items/MenuBarItemReader.h"

#include <algorithm>
#include <functional>

namespace vell {

namespace {

constexpr std::string_view kCloneTitle = "System Status Item Clone";

// Window IDs play no part here, so an item whose window was replaced can still match.
bool hasSameIdentity(const MenuBarItemTag& tag, const MenuBarItemTag& wanted) {
    return tag.namespace_ == wanted.namespace_ && tag.title == wanted.title &&
           tag.instanceIndex == wanted.instanceIndex;
}

// The item's frame from a fresh reading: the same window and tag, else the same identity under another window,
// clones last.
std::optional<Rect> foundAgain(const std::vector<MenuBarItem>& items, const MenuBarItem& wanted) {
    const std::vector<std::function<bool(const MenuBarItem&)>> passes = {
        [&](const MenuBarItem& item) { return item.windowID == wanted.windowID && item.tag == wanted.tag; },
        [&](const MenuBarItem& item) { return hasSameIdentity(item.tag, wanted.tag) && item.tag.title != kCloneTitle; },
        [&](const MenuBarItem& item) { return hasSameIdentity(item.tag, wanted.tag); },
    };
    // Each pass scans the whole list before a looser one starts. When window 7 is wanted and the
    // list holds window 9 with the same identity ahead of window 7 with the same tag, the first
    // pass still returns the frame of 7.
    for (const auto& matches : passes) {
        const auto found = std::find_if(items.begin(), items.end(), matches);
        if (found != items.end()) return found->bounds;
    }
    return std::nullopt;
}

}  // namespace

Task<Rect> MenuBarItemManager::currentBounds(MenuBarItem item) {
    requireMainActor();
    if (const auto frame = reader_.bridging().cgsGetScreenRectForWindow(item.windowID)) co_return *frame;
    const auto snapshot = co_await reader_.getMenuBarItems(std::nullopt, MenuBarWindowListOption::onScreen, true);
    if (const auto bounds = foundAgain(snapshot.items, item)) co_return *bounds;
    throw EventError(EventError::Kind::missingItemBounds, item);
}

Task<std::vector<MenuBarItem>> MenuBarItemManager::readActiveSpaceItems() {
    auto reading = reader_.getMenuBarItems(std::nullopt, MenuBarWindowListOption::activeSpace, true);
    MenuBarItem::EnumerationSnapshot snapshot = co_await std::move(reading);
    co_return std::move(snapshot.items);
}

}  // namespace vell
