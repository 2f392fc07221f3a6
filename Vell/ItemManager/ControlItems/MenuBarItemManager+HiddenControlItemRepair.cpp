#include "Vell/ItemManager/MenuBarItemManager.h"

namespace vell {

bool MenuBarItemManager::hasControlCenterRelaunched(const std::optional<ProcessGeneration>& current,
                                                    const std::optional<ProcessGeneration>& previous,
                                                    ObservedProperty<std::int64_t>& lookupFailureStreak,
                                                    ObservedProperty<bool>& rebuildFlag) {
    if (!previous || current == previous) return false;
    lookupFailureStreak.set(0);
    rebuildFlag.set(false);
    return true;
}

void MenuBarItemManager::checkControlCenterRelaunch(const std::optional<ProcessGeneration>& current) {
    if (hasControlCenterRelaunched(current, lastObservedControlCenterGeneration.get(), controlItemLookupFailureStreak,
                                   didRebuildControlItemsForCurrentFailureEpisode)) {
        lastControlItemLookupFailureAt.set(std::nullopt);
    }
    // A Control Center that is gone leaves the last one seen, so that its return counts as a relaunch.
    if (current) lastObservedControlCenterGeneration.set(current);
}

}  // namespace vell
