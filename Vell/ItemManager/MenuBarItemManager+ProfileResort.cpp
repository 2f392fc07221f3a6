/*
 * Finds items of the active profile that the last sort did not cover, and applies the profile's
 * layout again in a task on the main run loop. The search changes nothing; the task sits in
 * profileResortTask until it has finished, so a filled handle marks a re-sort under way.
 */
#include "Vell/ItemManager/MenuBarItemManager.h"

#include "Platform/Concurrency/RunLoop.h"
#include "Platform/Concurrency/TaskContext.h"

namespace vell {

std::set<std::string> MenuBarItemManager::arrivedProfileItemIdentifiers(
    std::span<const MenuBarItem> items, const std::set<std::string>& activeProfileItemIdentifiers,
    const std::set<std::string>& sortedItemIdentifiers) const {
    std::set<std::string> arrivals;
    for (const MenuBarItem& item : items) {
        // An item whose owner is not known yet is no arrival; a later call can still find it.
        if (!item.sourcePID || isOwnSpacer(item)) continue;
        std::string identifier = item.tag.tagIdentifier();
        if (activeProfileItemIdentifiers.contains(identifier) && !sortedItemIdentifiers.contains(identifier)) {
            arrivals.insert(std::move(identifier));
        }
    }
    return arrivals;
}

void MenuBarItemManager::scheduleProfileResort() {
    profileResortTask.set(startTask(RunLoop::main(), profileResort(alive_, *this)));
}

Task<void> MenuBarItemManager::profileResort(std::weak_ptr<const bool> alive, MenuBarItemManager& manager) {
    if (alive.expired()) co_return;
    if (const auto& layout = manager.activeProfileLayout.get()) {
        auto applying = manager.applyProfileLayout(*layout, {});
        co_await std::move(applying);
    }
    // A re-sort that a newer one replaced leaves the newer one's handle alone.
    if (alive.expired() || isTaskCancelled()) co_return;
    // The task gives up its own handle while still running; detaching does that without cancelling
    // it, and makes room for the next re-sort.
    manager.profileResortTask.modify([](TaskHandle<void>& handle) { handle.detach(); });
}

}  // namespace vell
