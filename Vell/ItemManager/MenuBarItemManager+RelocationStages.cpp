#include "Vell/ItemManager/MenuBarItemManager.h"

#include "Vell/ItemManager/CacheActor.h"

namespace vell {

namespace {

constexpr std::size_t kRecentItemWindowIDCycles = 10;

}  // namespace

Task<bool> MenuBarItemManager::didRelocateItems(const std::vector<MenuBarItem>& items,
                                                const ControlItemPair& controlItems,
                                                const std::vector<WindowID>& passWindowIDs) {
    const auto isSnapshotCurrent = [this, passWindowIDs] { return currentItemWindowIDs() == passWindowIDs; };
    const std::vector<WindowID> previousWindowIDs = cacheActor->cachedItemWindowIDs;
    auto moved = co_await relocateNewLeftmostItems(items, controlItems, previousWindowIDs,
                                                   recordItemWindowIDCycle(passWindowIDs), isSnapshotCurrent);
    if (moved == false) moved = co_await relocatePendingItems(items, controlItems, isSnapshotCurrent);
    if (moved == false) co_return false;
    startFullPass({.skipRecentMoveCheck = true, .resolveSourcePID = true});
    co_return true;
}

// The windows of this reading are not among those seen before it: with them, every item would count as seen and
// none as new.
std::set<WindowID> MenuBarItemManager::recordItemWindowIDCycle(const std::vector<WindowID>& windowIDs) {
    std::set<WindowID> seenBefore;
    for (const std::set<WindowID>& cycle : recentItemWindowIDCycles.get()) seenBefore.insert(cycle.begin(), cycle.end());
    recentItemWindowIDCycles.modify([&](std::deque<std::set<WindowID>>& cycles) {
        cycles.emplace_back(windowIDs.begin(), windowIDs.end());
        while (cycles.size() > kRecentItemWindowIDCycles) cycles.pop_front();
    });
    return seenBefore;
}

}  // namespace vell
