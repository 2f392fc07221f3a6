#pragma once

#include <array>
#include <span>
#include <string_view>

namespace vell {

class StatusItemDefaults;
class UserDefaults;

// The command-line option that wipes the stored menu-bar layout instead of starting the application.
inline constexpr std::string_view kResetLayoutArgument = "--reset-layout";

// The keys of the stored layout, removed in this order: the item manager's six, then the legacy new-items
// section, the new-items placement, and the stale-identifier ledger with its build stamp.
inline constexpr std::array<std::string_view, 10> kLayoutResetKeys = {
    "MenuBarItemManager.savedSectionOrder",
    "MenuBarItemManager.knownItemIdentifiers",
    "MenuBarItemManager.pinnedHiddenBundleIDs",
    "MenuBarItemManager.pinnedAlwaysHiddenBundleIDs",
    "MenuBarItemManager.pendingRelocations",
    "MenuBarItemManager.pendingReturnDestinations",
    "NewItemsSection",
    "NewItemsPlacementData",
    "StaleIdentifierMissCounts",
    "StaleIdentifierMissCountsBuild",
};

// Whether some argument (the program's name included) is exactly the option, in any position.
bool asksForLayoutReset(std::span<const char* const> arguments);

// Removes the layout's keys from `defaults` and puts the visible divider at 0 and the hidden one at 1.0, so
// the next start rebuilds the layout from the bar. Every other key stays: the always-hidden divider's
// position, the "Visible" flags, spacers, groups, profiles and settings.
void resetLayout(UserDefaults& defaults, StatusItemDefaults& statusItemDefaults);

}  // namespace vell
