/*
 * Schedules a re-sort when items of the active profile turn up late. It does nothing while a
 * re-sort is pending or a profile layout is being applied, as items are then still being moved.
 */
#include "Vell/ItemManager/MenuBarItemManager.h"

#include "Vell/ItemManager/ListText.h"

#include <algorithm>

namespace vell {

void MenuBarItemManager::detectProfileResortArrivals(std::span<const MenuBarItem> items) {
    if (profileResortTask.get() || isApplyingProfileLayout.get()) return;
    const std::set<std::string> arrivals =
        arrivedProfileItemIdentifiers(items, activeProfileItemIdentifiers.get(), profileSortedItemIdentifiers.get());
    if (arrivals.empty()) return;
    // Counted for the log only: one arrival among several unresolved items is enough to schedule
    // the re-sort.
    const auto unresolved = std::ranges::count_if(
        items, [](const MenuBarItem& item) { return !item.tag.isControlItem() && !item.sourcePID; });
    if (unresolved > 0) {
        log_.debug("Profile re-sort: ignoring " + std::to_string(unresolved) +
                   " item(s) with an unresolved sourcePID when detecting arrivals");
    }
    log_.info("Profile re-sort: detected " + std::to_string(arrivals.size()) + " late-arriving profile item(s): " +
              quotedList({arrivals.begin(), arrivals.end()}));
    scheduleProfileResort();
}

}  // namespace vell
