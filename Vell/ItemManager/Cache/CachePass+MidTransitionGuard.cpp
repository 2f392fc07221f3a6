#include "Vell/ItemManager/Cache/CachePass.h"

#include "Platform/Concurrency/MainActor.h"
#include "Platform/StatusBar/StatusItem.h"
#include "Vell/ItemManager/Cache/CachePipeline.h"
#include "Vell/ItemManager/ControlItems/ControlItem.h"
#include "Vell/ItemManager/ControlItems/ControlItemDiscovery.h"
#include "Vell/ItemManager/ItemCache/CacheContext.h"

#include <utility>
#include <vector>

namespace vell {

namespace {

// A hidden section's divider is 10000 points long, a shown one's short; anything in between is on its way.
constexpr double kExtendedDividerWidth = 256.0;

}  // namespace

std::optional<MenuBarSectionName> CachePass::midTransitionSection(const CacheContext& context) {
    requireMainActor();
    return dependencies_.pipeline.heldBackSection(sectionWithDividerOnItsWay(context));
}

std::optional<MenuBarSectionName> CachePass::sectionWithDividerOnItsWay(const CacheContext& context) const {
    std::vector<std::pair<MenuBarSectionName, double>> candidates = {
        {MenuBarSectionName::hidden, context.hiddenControlItemBounds.width()}};
    if (!context.alwaysHiddenControlItemBounds.empty()) {
        candidates.emplace_back(MenuBarSectionName::alwaysHidden, context.alwaysHiddenControlItemBounds.front().width());
    }
    for (const auto& [name, width] : candidates) {
        ControlItem* controlItem = dependencies_.discovery.sectionControlItem(name);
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
