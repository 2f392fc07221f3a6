/*
 * Works out the spot in the menu bar to which a new item is moved. newItemsDestination takes the
 * section from newItemsSection, tries the placement's anchor through newItemsAnchor, and falls
 * back to a divider when no anchor qualifies. The anchor is looked for among the items passed in,
 * with sections worked out from the control items passed in, so both arguments should come from
 * the same reading of the bar.
 */
#include "Vell/ItemManager/Layout/NewItemsPlacer.h"

#include "Platform/Concurrency/MainActor.h"
#include "Shared/WindowServer/Bridging.h"
#include "Vell/ItemManager/ControlItems/ControlItemPair.h"
#include "Vell/ItemManager/ItemCache/CacheContext.h"
#include "Vell/ItemManager/Layout/LayoutStore.h"

#include <algorithm>

namespace vell {

MoveDestination NewItemsPlacer::newItemsDestination(const ControlItemPair& controlItems,
                                                    const std::vector<MenuBarItem>& items) const {
    requireMainActor();
    const MenuBarSectionName section = newItemsSection();
    if (const auto anchor = newItemsAnchor(section, controlItems, items)) return *anchor;
    switch (section) {
        case MenuBarSectionName::visible: return MoveDestination::rightOfItem(controlItems.hidden);
        case MenuBarSectionName::hidden: {
            // From left to right the bar runs: always-hidden items, their divider, hidden items,
            // the hidden divider, visible items. Right of the first divider is thus the left end
            // of the hidden section, and left of the second is its right end. The first divider is
            // optional and must be present before it is dereferenced.
            const bool hasAlwaysHiddenSection = isStarted_() && isAlwaysHiddenSectionEnabled();
            if (hasAlwaysHiddenSection && controlItems.alwaysHidden) {
                return MoveDestination::rightOfItem(*controlItems.alwaysHidden);
            }
            return MoveDestination::leftOfItem(controlItems.hidden);
        }
        case MenuBarSectionName::alwaysHidden:
            return MoveDestination::leftOfItem(controlItems.alwaysHidden.value_or(controlItems.hidden));
    }
    return MoveDestination::leftOfItem(controlItems.hidden);
}

// Beside the placement's anchor, when the placement names `section` itself (not a disabled always-hidden section
// read as hidden) and the anchor is an item that sits in `section` now, not a divider nor shown only for a while.
std::optional<MoveDestination> NewItemsPlacer::newItemsAnchor(MenuBarSectionName section,
                                                              const ControlItemPair& controlItems,
                                                              const std::vector<MenuBarItem>& items) const {
    const NewItemsPlacement& placement = store_.newItemsPlacement().get();
    // A key that names no section gives an empty optional, which equals no section, so its anchor
    // is ignored even though newItemsSection reads that key as hidden.
    if (menuBarSectionName(placement.sectionKey) != section || !placement.anchorIdentifier ||
        placement.relation == NewItemsPlacement::Relation::sectionDefault) {
        return std::nullopt;
    }
    const CacheContext context(controlItems, bridging_.getActiveMenuBarDisplayID(), bridging_);
    const auto anchor = std::ranges::find_if(items, [&](const MenuBarItem& item) {
        const std::string identifier = item.tag.tagIdentifier();
        return identifier == *placement.anchorIdentifier && !item.tag.isControlItem() &&
               !isTemporarilyShown_(identifier) && context.section(item) == section;
    });
    if (anchor == items.end()) return std::nullopt;
    return placement.relation == NewItemsPlacement::Relation::leftOfAnchor ? MoveDestination::leftOfItem(*anchor)
                                                                           : MoveDestination::rightOfItem(*anchor);
}

}  // namespace vell
