/*
 * Edits a set of item groups and brings it back to its normal form through one constructor.
 * Creating or removing a group changes the vector in place, then rebuilds the whole set from its
 * own moved fields, so the rules on shared and too few members are applied again. Renaming touches
 * no members and needs no rebuild. Taking a member out of a single group does not rebuild either,
 * so its caller has to.
 */
#include "Vell/ItemGroups/MenuBarItemGroup.h"

#include "Vell/Diagnostics/UnicodeText.h"
#include "Vell/Items/MenuBarItemTag.h"

#include <algorithm>
#include <unordered_set>
#include <utility>

namespace vell {

namespace {

std::optional<std::string> trimmedGroupName(const std::optional<std::string>& name) {
    if (!name) return std::nullopt;
    std::string trimmed = trimmingWhiteSpace(*name);
    if (trimmed.empty()) return std::nullopt;
    return trimmed;
}

}  // namespace

void MenuBarItemGroup::removeMember(std::string_view identifier) {
    // Only the argument is normalised here: members are compared as stored, so one not yet in
    // normalised form would not match.
    std::erase(memberIdentifiers, MenuBarItemTag::normalizedIdentifier(identifier));
}

const MenuBarItemGroupSet& MenuBarItemGroupSet::empty() {
    static const MenuBarItemGroupSet set;
    return set;
}

MenuBarItemGroupSet::MenuBarItemGroupSet(std::int64_t version, std::vector<MenuBarItemGroup> groups,
                                         std::set<std::string> suppressedAutomaticNamespaces)
    : version(std::max(version, kCurrentVersion)),
      suppressedAutomaticNamespaces(std::move(suppressedAutomaticNamespaces)) {
    // Shared by all the groups, which makes their order decide. With {a, b}, {b, c}, {c, d} the
    // first keeps both, the second keeps only c and is dropped, and the third, finding c taken,
    // keeps only d and is dropped too.
    std::unordered_set<std::string> taken;
    for (MenuBarItemGroup& group : groups) {
        std::vector<std::string> kept;
        for (std::string& identifier : MenuBarItemTag::normalizedIdentifiers(group.memberIdentifiers)) {
            if (taken.insert(identifier).second) kept.push_back(std::move(identifier));
        }
        if (kept.size() < 2) continue;
        this->groups.push_back({group.id, trimmedGroupName(group.name), std::move(kept), group.isCollapsed});
    }
}

std::optional<MenuBarItemGroup> MenuBarItemGroupSet::createGroup(const std::optional<std::string>& name,
                                                                 std::span<const std::string> memberIdentifiers) {
    std::vector<std::string> members = MenuBarItemTag::normalizedIdentifiers(memberIdentifiers);
    if (members.size() < 2) return std::nullopt;
    for (MenuBarItemGroup& group : groups) {
        // The rebuild below favours earlier groups, so the old holders must let go first. With {a,
        // b, c} and {d, e}, grouping c and d leaves {a, b} and {c, d}; the lone e loses its group.
        for (const std::string& member : members) group.removeMember(member);
    }
    const UUID id = UUID::random();
    groups.push_back({id, trimmedGroupName(name), std::move(members), false});
    *this = MenuBarItemGroupSet(version, std::move(groups), std::move(suppressedAutomaticNamespaces));
    // The new group was added last and no other group holds its members, so the rebuild keeps it,
    // at the back.
    return groups.back();
}

void MenuBarItemGroupSet::removeGroup(const UUID& id) {
    std::erase_if(groups, [&](const MenuBarItemGroup& group) { return group.id == id; });
    *this = MenuBarItemGroupSet(version, std::move(groups), std::move(suppressedAutomaticNamespaces));
}

void MenuBarItemGroupSet::renameGroup(const UUID& id, const std::optional<std::string>& name) {
    const auto found = std::find_if(groups.begin(), groups.end(), [&](const MenuBarItemGroup& group) {
        return group.id == id;
    });
    if (found != groups.end()) found->name = trimmedGroupName(name);
}

}  // namespace vell
