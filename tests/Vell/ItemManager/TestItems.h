#pragma once

#include "Vell/Items/MenuBarItem.h"
#include "Vell/Items/MenuBarItemFacts.h"
#include "Vell/Items/MenuBarItemReader.h"
#include "tests/Support/RunLoopWait.h"

#include <algorithm>

#include <optional>
#include <string>
#include <utility>

namespace vell::test {

// An item with that tag, source process and frame, built without reading the window server.
inline MenuBarItem itemWithTag(MenuBarItemTag tag, std::optional<ProcessID> sourcePID = 42, Rect bounds = {}) {
    MenuBarItemFacts facts;
    facts.window.ownerName = "Owner";  // names the window, so building the item needs no UUID
    MenuBarItem item{facts};
    item.windowID = tag.windowID.value_or(0);
    item.tag = std::move(tag);
    item.sourcePID = sourcePID;
    item.bounds = bounds;
    return item;
}

// An item of another application, told apart by its window.
inline MenuBarItem itemOfWindow(WindowID windowID, Rect bounds = {}) {
    return itemWithTag({MenuBarItemTag::Namespace::string("com.example.app"), "Item", windowID, 0}, 42, bounds);
}

// The item titled `title` in a fresh reading of the bar, as movers pass items; an item of no window when none is.
inline MenuBarItem liveItem(RunLoop& loop, MenuBarItemReader& reader, const std::string& title) {
    const auto items = finish(loop, reader.currentItems(std::nullopt, MenuBarWindowListOption::activeSpace, true));
    const auto found = std::ranges::find(items, title, [](const MenuBarItem& item) { return item.tag.title; });
    return found != items.end() ? *found : itemOfWindow(0);
}

}  // namespace vell::test
