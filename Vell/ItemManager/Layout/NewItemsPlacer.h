#pragma once

#include "Shared/Diagnostics/DiagLog.h"
#include "Vell/Foundation/ObservedProperty.h"
#include "Vell/ItemManager/Common/MoveDestination.h"
#include "Vell/ItemManager/ItemCache/ItemCache.h"
#include "Vell/ItemManager/Layout/LayoutBarArrangedView.h"
#include "Vell/ItemManager/Layout/NewItemsPlacement.h"
#include "Vell/ItemManager/Layout/ProfileLayoutSpec.h"
#include "Vell/Vocabulary/MenuBarSectionName.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vell {

class Bridging;
class LayoutStore;
struct ControlItemPair;

// Where new items go: the section and the place in it that the layout store's new-items placement names, as the
// layout bar shows it and a new item's relocation moves it, and the changes to that placement from the layout bar
// and from a profile. Owned by the item manager. Main thread only.
class NewItemsPlacer {
public:
    // What the placer takes from its owner, all of which outlive it.
    struct Dependencies {
        LayoutStore& store;
        DiagLog log;
        const Bridging& bridging;
        // The item cache as the last published pass saw it.
        const ObservedProperty<ItemCache>& itemCache;
        // The layout of the active profile, none without one.
        std::function<const std::optional<ProfileLayoutSpec>&()> activeProfileLayout;
        // Whether the item of that tag identifier is shown only for a while.
        std::function<bool(const std::string&)> isTemporarilyShown;
        // Whether the owner has been started.
        std::function<bool()> isStarted;
    };

    explicit NewItemsPlacer(Dependencies dependencies);
    NewItemsPlacer(const NewItemsPlacer&) = delete;
    NewItemsPlacer& operator=(const NewItemsPlacer&) = delete;

    // The section new items go to: the placement's section, hidden for a key that names none, and hidden for the
    // always-hidden section while that is disabled.
    MenuBarSectionName newItemsSection() const;
    // Where in `items` (identifiers, left to right) new items of `section` go: beside the anchor, else beside
    // the nearest neighbour of the anchor in the active profile's item order that is present, else the
    // section's default end. None for any section but newItemsSection().
    std::optional<std::size_t> newItemsInsertionIndex(MenuBarSectionName section,
                                                      const std::vector<std::string>& items) const;
    // Where a new item is moved to: beside the placement's anchor when that sits in the new-items section of this
    // reading, else the section's default end: right of the hidden divider for the visible section; right of the
    // always-hidden divider for the hidden section while that divider is in the bar and its section enabled, else
    // left of the hidden divider; left of the always-hidden divider (the hidden one without it) for the
    // always-hidden section.
    MoveDestination newItemsDestination(const ControlItemPair& controlItems,
                                        const std::vector<MenuBarItem>& items) const;
    // Takes the placement from where the badge stands among a section bar's views, left to right.
    void updateNewItemsPlacement(MenuBarSectionName section, const std::vector<LayoutBarArrangedView>& arrangedViews);
    // Takes a profile's placement; one in the always-hidden section while that is disabled becomes the left end
    // of the hidden section.
    void applyProfileNewItemsPlacement(const NewItemsPlacement& placement);
    // Whether the always-hidden section is enabled, as the advanced settings say; connected by the owner at
    // set-up. Until then the section counts as disabled.
    void setAlwaysHiddenSectionEnabledQuery(std::function<bool()> isEnabled);
    bool isAlwaysHiddenSectionEnabled() const;

private:
    // Beside the placement's anchor, when the placement names `section` itself (not a disabled always-hidden
    // section read as hidden) and the anchor is an item that sits in `section` now, not a divider nor shown only
    // for a while.
    std::optional<MoveDestination> newItemsAnchor(MenuBarSectionName section, const ControlItemPair& controlItems,
                                                  const std::vector<MenuBarItem>& items) const;
    // Stores, saves and logs a placement that differs from the current one.
    void changeNewItemsPlacement(NewItemsPlacement placement, std::string_view logPrefix);

    LayoutStore& store_;
    DiagLog log_;
    const Bridging& bridging_;
    const ObservedProperty<ItemCache>& itemCache_;
    std::function<const std::optional<ProfileLayoutSpec>&()> activeProfileLayout_;
    std::function<bool(const std::string&)> isTemporarilyShown_;
    std::function<bool()> isStarted_;
    std::function<bool()> isAlwaysHiddenSectionEnabled_;
};

}  // namespace vell
