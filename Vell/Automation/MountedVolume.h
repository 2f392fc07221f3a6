#pragma once

#include "Shared/WindowServer/HashCombine.h"

#include <cstddef>
#include <functional>
#include <string>

namespace vell {

// One mounted volume, as the system-state monitor tracks it.
struct MountedVolume {
    // The last path component of its mount location when the volume has no name.
    std::string name;
    // Empty when the volume has none.
    std::string uuid;
    // The volume reports itself removable or ejectable.
    bool isRemovable = false;
    // The volume reports itself not local; one that does not say counts as local.
    bool isNetwork = false;

    bool operator==(const MountedVolume&) const = default;
};

}  // namespace vell

// Over all four fields, in order.
template <>
struct std::hash<vell::MountedVolume> {
    std::size_t operator()(const vell::MountedVolume& volume) const noexcept {
        std::size_t seed = 0;
        vell::hashCombine(seed, volume.name);
        vell::hashCombine(seed, volume.uuid);
        vell::hashCombine(seed, volume.isRemovable);
        vell::hashCombine(seed, volume.isNetwork);
        return seed;
    }
};
