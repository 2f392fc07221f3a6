/*
 * Both lookups by tag run through one linear search, which gives a pointer into the caller's
 * items, or null.
 */
#include "Vell/Items/MenuBarItem.h"

#include <algorithm>

namespace vell {

namespace {

template <class Predicate>
const MenuBarItem* firstItemWhere(std::span<const MenuBarItem> items, Predicate predicate) {
    const auto found = std::ranges::find_if(items, predicate);
    return found == items.end() ? nullptr : &*found;
}

}  // namespace

const MenuBarItem* MenuBarItem::first(const MenuBarItemTag& tag, std::span<const MenuBarItem> items) {
    return firstItemWhere(items, [&](const MenuBarItem& item) { return item.tag == tag; });
}

const MenuBarItem* MenuBarItem::first(const MenuBarItemTag& tag, ProcessID pid, std::span<const MenuBarItem> items) {
    // process() prefers the source process, so an item whose source is known does not match its
    // window owner's pid unless the two are the same.
    return firstItemWhere(items, [&](const MenuBarItem& item) { return item.tag.isSameTag(tag) && item.process() == pid; });
}

}  // namespace vell
