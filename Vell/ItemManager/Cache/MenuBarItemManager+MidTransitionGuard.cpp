#include "Vell/ItemManager/MenuBarItemManager.h"

#include "Platform/StatusBar/StatusItem.h"
#include "Vell/ItemManager/Cache/CacheContext.h"
#include "Vell/ItemManager/ControlItems/ControlItem.h"

#include <utility>
#include <vector>

namespace vell {

namespace {

// A hidden section's divider is 10000 points long, a shown one's short; anything in between is on its way.
constexpr double kExtendedDividerWidth = 256.0;
constexpr std::int64_t kMaximumHeldBackPublications = 3;

}  // namespace

std::optional<MenuBarSectionName> MenuBarItemManager::midTransitionSection(const CacheContext& context) {
    const auto detected = sectionWithDividerOnItsWay(context);
    if (!detected) {
        if (midTransitionSkipStreak.get() != 0) midTransitionSkipStreak.set(0);
        return std::nullopt;
    }
    const std::int64_t streak = midTransitionSkipStreak.get() + 1;
    midTransitionSkipStreak.set(streak);
    if (streak <= kMaximumHeldBackPublications) return detected;
    // A divider that stays at odds with its section for this long is not on its way: the readings are taken
    // from now on, until one finds the dividers in order again, so that the guard never holds the cache for good.
    if (streak == kMaximumHeldBackPublications + 1) {
        log_.warning("midTransitionSection: " + std::string(logString(*detected)) + " still mid expand/collapse after " +
                     std::to_string(streak) + " passes, accepting this one");
    }
    return std::nullopt;
}

std::optional<MenuBarSectionName> MenuBarItemManager::sectionWithDividerOnItsWay(const CacheContext& context) const {
    std::vector<std::pair<MenuBarSectionName, double>> candidates = {
        {MenuBarSectionName::hidden, context.hiddenControlItemBounds.width()}};
    if (!context.alwaysHiddenControlItemBounds.empty()) {
        candidates.emplace_back(MenuBarSectionName::alwaysHidden, context.alwaysHiddenControlItemBounds.front().width());
    }
    for (const auto& [name, width] : candidates) {
        ControlItem* controlItem = sectionControlItem(name);
        if (!controlItem || !controlItem->storage().statusItem().isVisible()) continue;
        // Measured against what its control item was told, not against the section's own wish: a drag of the
        // person's shows every divider while the sections still count as hidden, and that is no transition.
        const bool isExtended = width > kExtendedDividerWidth;  // false for NaN
        const bool isPushing = controlItem->state.get() == ControlItem::HidingState::hideSection;
        if (isExtended != isPushing) return name;
    }
    return std::nullopt;
}

}  // namespace vell
