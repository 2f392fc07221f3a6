#pragma once

#include "Vell/Foundation/DefaultsKey.h"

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
inline constexpr std::array<Defaults::Key, 10> kLayoutResetKeys = {
    Defaults::Key::savedSectionOrder,
    Defaults::Key::knownItemIdentifiers,
    Defaults::Key::pinnedHiddenBundleIDs,
    Defaults::Key::pinnedAlwaysHiddenBundleIDs,
    Defaults::Key::pendingRelocations,
    Defaults::Key::pendingReturnDestinations,
    Defaults::Key::newItemsSection,
    Defaults::Key::newItemsPlacementData,
    Defaults::Key::staleIdentifierMissCounts,
    Defaults::Key::staleIdentifierMissCountsBuild,
};

// Whether some argument (the program's name included) is exactly the option, in any position.
bool asksForLayoutReset(std::span<const char* const> arguments);

// Removes the layout's keys from `defaults` and puts the visible divider at 0 and the hidden one at 1.0, so
// the next start rebuilds the layout from the bar. Every other key stays: the always-hidden divider's
// position, the "Visible" flags, spacers, groups, profiles and settings.
void resetLayout(UserDefaults& defaults, StatusItemDefaults& statusItemDefaults);

}  // namespace vell
