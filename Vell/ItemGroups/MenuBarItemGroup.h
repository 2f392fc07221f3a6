#pragma once

#include <string>
#include <vector>

namespace vell {

// Items the person keeps together, by identifier, in the order they stand in.
struct MenuBarItemGroup {
    std::vector<std::string> memberIdentifiers;

    bool operator==(const MenuBarItemGroup&) const = default;
};

// Every stored group, in the person's order.
struct MenuBarItemGroupSet {
    std::vector<MenuBarItemGroup> groups;

    bool operator==(const MenuBarItemGroupSet&) const = default;
};

}  // namespace vell
