/*
 * Turns a planned destination, which names its anchor by uid, into a move beside a live item. The
 * anchor is looked up among the current items, and a control item takes its place when the plan
 * asks for a boundary or no usable anchor is found. A destination therefore always comes back.
 */
#include "Vell/ItemManager/Layout/LayoutSolver+MoveDestination.h"

#include <algorithm>

namespace vell::LayoutSolver {

namespace {

bool canServeAsAnchor(const MenuBarItem& item, const std::string& uid) {
    const bool isOwnerlessSlot = item.tag.isControlCenterGenericItem() && !item.sourcePID;
    return item.tag.tagIdentifier() == uid && item.tag.isMovable() && !isOwnerlessSlot;
}

MoveDestination boundaryDestination(MenuBarSectionName section, const ControlItemPair& controlItems) {
    switch (section) {
    case MenuBarSectionName::visible:
        return MoveDestination::rightOfItem(controlItems.hidden);
    case MenuBarSectionName::hidden:
        return MoveDestination::leftOfItem(controlItems.hidden);
    case MenuBarSectionName::alwaysHidden:
        // Without an always-hidden divider this gives the same place as the hidden section's
        // boundary.
        return MoveDestination::leftOfItem(controlItems.alwaysHidden.value_or(controlItems.hidden));
    }
    return MoveDestination::leftOfItem(controlItems.hidden);
}

}  // namespace

MoveDestination moveDestination(const LCSPlannedDestination& destination, const std::vector<MenuBarItem>& items,
                                const ControlItemPair& controlItems, MenuBarSectionName fallbackSection) {
    using Kind = LCSPlannedDestination::Kind;
    // A planned boundary uses the section stored in the plan; `fallbackSection` matters only when
    // an anchor lookup fails.
    if (destination.kind == Kind::sectionBoundary) return boundaryDestination(destination.section, controlItems);
    const auto anchor = std::ranges::find_if(items, [&](const MenuBarItem& item) {
        return canServeAsAnchor(item, destination.uid);
    });
    if (anchor == items.end()) return boundaryDestination(fallbackSection, controlItems);
    return destination.kind == Kind::leftOfUID ? MoveDestination::leftOfItem(*anchor)
                                               : MoveDestination::rightOfItem(*anchor);
}

}  // namespace vell::LayoutSolver
