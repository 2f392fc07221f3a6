#pragma once

#include "Platform/Bundle/StringCatalog.h"
#include "Shared/WindowServer/Bridging.h"

#include <functional>
#include <optional>
#include <string>

namespace vell {

// A desktop or full-screen Space of Mission Control, as the application keeps the active one, with the label
// the user sees when a profile is tied to it.
struct SpaceInfo {
    SpaceID spaceID = 0;
    bool isFullscreen = false;

    bool operator==(const SpaceInfo&) const = default;

    // The first entry with this Space's identifier in the managed display Spaces as the window server lists
    // them now; none while it does not list the Space. Main thread.
    std::optional<ManagedSpace> managedSpace(const Bridging& bridging) const;

    // "Desktop 3" or "Full Screen Space 3", numbered as Mission Control numbers the Space, or "Current Space"
    // while the window server has not listed it yet; in the user's language as `strings` has it. Main thread.
    std::string displayName(const Bridging& bridging, const StringCatalog& strings = StringCatalog::main()) const;
};

}  // namespace vell

template <>
struct std::hash<vell::SpaceInfo> {
    std::size_t operator()(const vell::SpaceInfo& space) const noexcept;
};
