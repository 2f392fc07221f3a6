#pragma once

#include "Vell/Items/MenuBarItemTag.h"

#include <cstddef>
#include <span>
#include <vector>

namespace vell::MenuBarItemGrouping {

// Items of a bundle-identifier namespace other than the system's own fixed menus and this application, that can
// move. Only these join groups, automatic or stored.
bool isGroupable(const MenuBarItemTag& tag);

// The items of one application, in the list that was grouped.
struct Group {
    MenuBarItemTag::Namespace namespace_;
    // Ascending, two or more.
    std::vector<std::size_t> memberIndices;

    bool operator==(const Group&) const = default;
};

// One group per namespace with two or more groupable items, ordered by each one's first position.
std::vector<Group> groups(std::span<const MenuBarItemTag> tags);

}  // namespace vell::MenuBarItemGrouping
