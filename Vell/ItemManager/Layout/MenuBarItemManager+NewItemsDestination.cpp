/*
 * Works out where a new item should go, without moving it. The placement's anchor item is
 * preferred when it is found in the wanted section; otherwise the item goes next to a divider. An
 * anchor that has gone or changed section is therefore no error, and the section's default
 * applies.
 */
#include "Vell/ItemManager/MenuBarItemManager.h"

#include "Shared/WindowServer/Bridging.h"
#include "Vell/ItemManager/Cache/CacheContext.h"
#include "Vell/ItemManager/ControlItems/ControlItemPair.h"
#include "Vell/ItemManager/MoveDestination.h"
#include "Vell/Items/MenuBarItemReader.h"

#include <algorithm>

namespace vell {

MoveDestination MenuBarItemManager::newItemsDestination(const ControlItemPair& controlItems,
                                                        const std::vector<MenuBarItem>& items) const {
    const MenuBarSectionName section = newItemsSection();
    if (const auto anchor = newItemsAnchor(section, controlItems, items)) return *anchor;
    switch (section) {
        // From left to right the bar runs: always-hidden items, their divider, hidden items, the
        // hidden divider, visible items. Right of the hidden divider is thus the start of the
        // visible section.
        case MenuBarSectionName::visible: return MoveDestination::rightOfItem(controlItems.hidden);
        case MenuBarSectionName::hidden: {
            const bool hasAlwaysHiddenSection = collaborators.get() && isAlwaysHiddenSectionEnabled();
            // With an always-hidden divider, new items enter at the left end of the hidden
            // section; without one, at its right end, against the hidden divider.
            if (hasAlwaysHiddenSection && controlItems.alwaysHidden) {
                return MoveDestination::rightOfItem(*controlItems.alwaysHidden);
            }
            return MoveDestination::leftOfItem(controlItems.hidden);
        }
        case MenuBarSectionName::alwaysHidden:
            // Without its own divider this falls back to the left of the hidden divider, the same
            // place as the hidden case without an always-hidden section.
            return MoveDestination::leftOfItem(controlItems.alwaysHidden.value_or(controlItems.hidden));
    }
    return MoveDestination::leftOfItem(controlItems.hidden);
}

// Beside the placement's anchor, when the placement names `section` itself (not a disabled always-hidden section
// read as hidden) and the anchor is an item that sits in `section` now, not a divider nor shown only for a while.
std::optional<MoveDestination> MenuBarItemManager::newItemsAnchor(MenuBarSectionName section,
                                                                  const ControlItemPair& controlItems,
                                                                  const std::vector<MenuBarItem>& items) const {
    const NewItemsPlacement& placement = newItemsPlacement.get();
    if (menuBarSectionName(placement.sectionKey) != section || !placement.anchorIdentifier ||
        placement.relation == NewItemsPlacement::Relation::sectionDefault) {
        return std::nullopt;
    }
    const auto& shown = temporaryShows_->shownItems();
    const auto isShownForAWhile = [&](const std::string& identifier) {
        return std::ranges::any_of(shown, [&](const auto& context) { return context->tag.tagIdentifier() == identifier; });
    };
    // Sections are worked out from the dividers passed in, not taken from the item cache, so the
    // anchor is judged by the same reading as the items.
    const CacheContext context(controlItems, reader_.bridging().getActiveMenuBarDisplayID(), reader_.bridging());
    // For example, a placement that names the hidden section and an anchor since dragged to the
    // visible one matches no item, and the caller uses the divider instead.
    const auto anchor = std::ranges::find_if(items, [&](const MenuBarItem& item) {
        const std::string identifier = item.tag.tagIdentifier();
        return identifier == *placement.anchorIdentifier && !item.tag.isControlItem() &&
               !isShownForAWhile(identifier) && context.section(item) == section;
    });
    if (anchor == items.end()) return std::nullopt;
    // The section default has already returned above, so what is not left of the anchor is right
    // of it.
    return placement.relation == NewItemsPlacement::Relation::leftOfAnchor ? MoveDestination::leftOfItem(*anchor)
                                                                           : MoveDestination::rightOfItem(*anchor);
}

}  // namespace vell
