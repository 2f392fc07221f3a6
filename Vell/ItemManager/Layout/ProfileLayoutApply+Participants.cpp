/*
 * Decides which items take part in a profile layout and gathers small facts about them for the
 * other steps. The overloads build on one eligibility rule and narrow it by section, by excluded
 * identifiers or by being on screen. None of these functions changes any state.
 */
#include "Vell/ItemManager/Layout/ProfileLayoutApply.h"

#include "Vell/ItemManager/Common/LayoutSolver+Geometry.h"
#include "Vell/ItemManager/ItemCache/CacheContext.h"
#include "Vell/ItemManager/Layout/LayoutSolver+ItemLookup.h"

#include <algorithm>
#include <limits>

namespace vell {

bool ProfileLayoutApply::isProfileLayoutParticipant(const MenuBarItem& item) {
    return LayoutSolver::isEligibleForProfileMove(item);
}

// Uses a section map worked out beforehand, so many items can be tested against one
// classification. A window that is absent from the map belongs to no section and is turned down.
bool ProfileLayoutApply::isProfileLayoutParticipant(const MenuBarItem& item, MenuBarSectionName section,
                                                    std::span<const std::string> excluding,
                                                    const std::map<WindowID, MenuBarSectionName>& sectionsByWindow) {
    if (!isProfileLayoutParticipant(item) || std::ranges::find(excluding, item.tag.tagIdentifier()) != excluding.end()) {
        return false;
    }
    const auto found = sectionsByWindow.find(item.windowID);
    return found != sectionsByWindow.end() && found->second == section;
}

bool ProfileLayoutApply::isProfileLayoutParticipantOnScreen(const MenuBarItem& item,
                                                            std::span<const Rect> screenFrames) {
    // The participant rule already asks for a movable tag and a resolved Control Center slot.
    return isProfileLayoutParticipant(item) && LayoutSolver::isOnScreen(item.bounds, screenFrames);
}

// Asks the context for the item's section directly, for callers that have no prepared map.
bool ProfileLayoutApply::isProfileLayoutParticipant(const MenuBarItem& item, MenuBarSectionName section,
                                                    const CacheContext& context) {
    return isProfileLayoutParticipant(item) && context.section(item) == section;
}

// Dividers that could not be found stay empty instead of getting a zero frame, so callers can tell
// unresolved from placed at the origin.
ProfileApplyGeometry ProfileLayoutApply::profileApplyGeometry(std::span<const MenuBarItem> items,
                                                              const ControlItemPair& controlItems) {
    const MenuBarItem* visible = LayoutSolver::firstVisibleControlItem(items);
    return {.visibleControlItemBounds = visible ? std::optional(visible->bounds) : std::nullopt,
            .hiddenControlItemBounds = controlItems.hidden.bounds,
            .alwaysHiddenControlItemBounds =
                controlItems.alwaysHidden ? std::optional(controlItems.alwaysHidden->bounds) : std::nullopt};
}

std::vector<std::string> ProfileLayoutApply::baseIdentifiers(std::span<const MenuBarItem> items) {
    std::vector<std::string> identifiers;
    identifiers.reserve(items.size());
    for (const MenuBarItem& item : items) identifiers.push_back(item.tag.baseTagIdentifier());
    return identifiers;
}

std::optional<WindowID> ProfileLayoutApply::windowIdentifier(std::int64_t windowNumber) {
    // Without the range check the cast would wrap. A value of -1 gives nullopt, 0 passes, and so
    // does the largest WindowID, while one more does not.
    if (windowNumber < 0 || windowNumber > std::numeric_limits<WindowID>::max()) return std::nullopt;
    return static_cast<WindowID>(windowNumber);
}

}  // namespace vell
