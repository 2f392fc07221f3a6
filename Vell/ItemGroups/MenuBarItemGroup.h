#pragma once

#include "Shared/WindowServer/UUID.h"

#include <cstdint>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vell {

// Items the person keeps together, by identifier, in the order they were grouped.
struct MenuBarItemGroup {
    UUID id;
    // None for an unnamed group.
    std::optional<std::string> name;
    std::vector<std::string> memberIdentifiers;
    bool isCollapsed = false;

    // Drops every member equal to the identifier's normalised form; the set holding the group is normalised after.
    void removeMember(std::string_view identifier);

    bool operator==(const MenuBarItemGroup&) const = default;
};

// Every stored group, in the person's order, and the namespaces whose automatic group the person switched off.
//
// Every set that reads or that the operations below leave is normal: a version of 1 or more; members in normalised
// form, each in one group at most and once in it; groups of two or more; names neither blank nor with white space
// at either end.
struct MenuBarItemGroupSet {
    // The stored form this program writes; a newer one is not used.
    static constexpr std::int64_t kCurrentVersion = 1;

    // Version 1, no groups, nothing suppressed: what holds no decision of the person.
    static const MenuBarItemGroupSet& empty();

    MenuBarItemGroupSet() = default;
    // The normal set of these fields. A version below 1 becomes 1, a newer one stays. Groups are taken in order, each
    // keeping its normalised identifiers no earlier group took; a group left with fewer than two is dropped, and
    // what it kept stays taken, so that a later group never inherits it.
    MenuBarItemGroupSet(std::int64_t version, std::vector<MenuBarItemGroup> groups,
                        std::set<std::string> suppressedAutomaticNamespaces);

    // Groups the identifiers (normalised, repeats dropped) under a fresh UUID, taking them from the groups that
    // held them, and returns the new group; none, and no change, when fewer than two distinct identifiers remain.
    std::optional<MenuBarItemGroup> createGroup(const std::optional<std::string>& name,
                                                std::span<const std::string> memberIdentifiers);
    void removeGroup(const UUID& id);
    // Names the first group with the UUID; a blank name leaves it unnamed.
    void renameGroup(const UUID& id, const std::optional<std::string>& name);

    std::int64_t version = kCurrentVersion;
    std::vector<MenuBarItemGroup> groups;
    std::set<std::string> suppressedAutomaticNamespaces;

    bool operator==(const MenuBarItemGroupSet&) const = default;
};

}  // namespace vell
