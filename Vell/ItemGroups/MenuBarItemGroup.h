#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace vell {

// Items the person keeps together, by identifier, in the order they stand in.
struct MenuBarItemGroup {
    std::vector<std::string> memberIdentifiers;

    bool operator==(const MenuBarItemGroup&) const = default;
};

// Every stored group, in the person's order, and the namespaces whose automatic group the person switched off.
struct MenuBarItemGroupSet {
    // The stored form this program writes; a newer one is not read.
    static constexpr std::int64_t kCurrentVersion = 1;

    std::int64_t version = kCurrentVersion;
    std::vector<MenuBarItemGroup> groups;
    std::set<std::string> suppressedAutomaticNamespaces;

    bool operator==(const MenuBarItemGroupSet&) const = default;
};

}  // namespace vell
