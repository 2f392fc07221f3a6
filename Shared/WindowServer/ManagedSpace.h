#pragma once

#include "Platform/WindowServer/WindowServerTypes.h"

#include <cstdint>
#include <functional>
#include <string>

namespace vell {

// One Space of one display, as the managed display Spaces list it.
struct ManagedSpace {
    SpaceID spaceID = 0;
    // The Space's UUID; for a Space without one (a display's first Space), "display:<display>#default".
    std::string persistentKey;
    // The display's UUID text, or "unknown".
    std::string displayIdentifier;
    // 1-based position among the display's Space entries, counting entries that were skipped.
    std::int64_t ordinal = 0;

    bool operator==(const ManagedSpace&) const = default;
};

}  // namespace vell

template <>
struct std::hash<vell::ManagedSpace> {
    std::size_t operator()(const vell::ManagedSpace& space) const noexcept;
};
