/*
 * Logs requests to update images or remove an icon, and keeps and writes nothing.
 */
#include "Vell/ItemImages/MenuBarItemImageCache.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <string>

namespace vell {

// `sections` is taken by value, so the coroutine holds its own list and does not depend on the
// caller's.
Task<void> MenuBarItemImageCache::updateCache(std::vector<MenuBarSectionName> sections, bool skipRecentMoveCheck,
                                              bool force) {
    std::vector<std::string_view> names;
    for (const MenuBarSectionName section : sections) names.push_back(rawValue(section));
    log_.debug(fmt::format("updateCache: sections [{}], skipRecentMoveCheck={}, force={}", fmt::join(names, ", "),
                           skipRecentMoveCheck, force));
    co_return;
}

void MenuBarItemImageCache::removeIcon(ProcessID pid) { log_.debug(fmt::format("removeIcon: pid {}", pid)); }

// The `co_return` makes this a coroutine, so callers can await it like one that does work.
Task<void> MenuBarItemImageCache::saveToDisk() { co_return; }

}  // namespace vell
