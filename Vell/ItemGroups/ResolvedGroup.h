#pragma once

#include "Vell/ItemGroups/MenuBarItemGroupOrigin.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace vell {

// One group present in a list of items, by the positions of its members in that list.
struct ResolvedGroup {
    MenuBarItemGroupOrigin origin;
    // A stored group's name; never one for an automatic group.
    std::optional<std::string> displayName;
    // A stored group's flag; never set for an automatic group.
    bool isCollapsed = false;
    // Ascending, two or more, each in no other group of the same resolution.
    std::vector<std::size_t> memberIndices;

    bool operator==(const ResolvedGroup&) const = default;
};

}  // namespace vell
