/*
 * Carries out the changes a person makes to the item groups. Each one copies the current set,
 * edits the copy and passes it to `adopt`, which compares it with the current set, assigns it and
 * saves it. A change that fails halfway therefore leaves the live set as it was. Origins choose
 * the path: a stored group is edited by its UUID, an automatic one by its namespace text or by
 * first becoming a stored group.
 */
#include "Vell/ItemGroups/MenuBarItemGroupManager.h"

#include "Platform/Concurrency/MainActor.h"
#include "Vell/ItemGroups/MenuBarItemGrouping.h"

namespace vell {

namespace {

// The tag identifiers of the groupable items, in their order.
std::vector<std::string> groupableIdentifiers(std::span<const MenuBarItem> items) {
    std::vector<std::string> identifiers;
    for (const MenuBarItem& item : items) {
        if (MenuBarItemGrouping::isGroupable(item.tag)) identifiers.push_back(item.tag.tagIdentifier());
    }
    return identifiers;
}

}  // namespace

std::optional<MenuBarItemGroup> MenuBarItemGroupManager::createGroup(const std::optional<std::string>& name,
                                                                      std::span<const MenuBarItem> items) {
    requireMainActor();
    MenuBarItemGroupSet changed = groupSet.get();
    // Two items with the same tag identifier count once, so a call with two groupable items can
    // still be refused.
    auto created = changed.createGroup(name, groupableIdentifiers(items));
    if (!created) {
        log_.warning("refusing to create a group from " + std::to_string(items.size()) +
                     " item(s): fewer than two are groupable");
        return std::nullopt;
    }
    adopt(std::move(changed));
    log_.info("created group with " + std::to_string(created->memberIdentifiers.size()) + " member(s)");
    return created;
}

void MenuBarItemGroupManager::removeMember(std::string_view identifier) {
    requireMainActor();
    MenuBarItemGroupSet changed = groupSet.get();
    for (MenuBarItemGroup& group : changed.groups) group.removeMember(identifier);
    // Removing members leaves the copy short of normal; building the set anew drops a group
    // reduced to one, so taking a out of {a, b} removes that group.
    adopt(MenuBarItemGroupSet(changed.version, std::move(changed.groups),
                              std::move(changed.suppressedAutomaticNamespaces)));
}

void MenuBarItemGroupManager::ungroup(const MenuBarItemGroupOrigin& origin) {
    requireMainActor();
    MenuBarItemGroupSet changed = groupSet.get();
    if (const UUID* id = origin.userGroupID()) {
        changed.removeGroup(*id);
    } else {
        // An origin without a UUID holds a namespace, so the pointer is not null here. The
        // namespace text is the key, the same one `materializeAutomaticGroup` inserts.
        changed.suppressedAutomaticNamespaces.insert(origin.automaticNamespace()->description());
    }
    adopt(std::move(changed));
    log_.info("ungrouped " + origin.identifier());
}

void MenuBarItemGroupManager::renameGroup(const MenuBarItemGroupOrigin& origin, const std::optional<std::string>& name,
                                          std::span<const MenuBarItem> items) {
    requireMainActor();
    MenuBarItemGroupSet changed = groupSet.get();
    // The automatic case edits `changed` as well, so the new group, the suppressed namespace and
    // the name reach `adopt` together. It happens for a blank name too, which leaves an unnamed
    // stored group.
    std::optional<UUID> id = origin.userGroupID() ? std::optional(*origin.userGroupID())
                                                  : materializeAutomaticGroup(origin, items, changed);
    if (!id) return;
    // A UUID that no group has leaves the copy equal to the set, and `adopt` then does nothing.
    changed.renameGroup(*id, name);
    adopt(std::move(changed));
}

std::optional<UUID> MenuBarItemGroupManager::materializeAutomaticGroup(const MenuBarItemGroupOrigin& origin,
                                                                       std::span<const MenuBarItem> items,
                                                                       MenuBarItemGroupSet& set) const {
    const MenuBarItemTag::Namespace* space = origin.automaticNamespace();
    if (!space) return std::nullopt;
    const std::string namespaceText = space->description();
    // Every groupable item given becomes a member, whatever its namespace, so the caller must pass
    // just the items of the group meant.
    const auto created = set.createGroup(std::nullopt, groupableIdentifiers(items));
    if (!created) {
        log_.warning("cannot materialize automatic group " + namespaceText + ": too few members");
        return std::nullopt;
    }
    // Comes after the group is made: suppressing first would switch the automatic group off even
    // when too few members are left to replace it. Without it the namespace would stay eligible
    // for an automatic group beside the stored one.
    set.suppressedAutomaticNamespaces.insert(namespaceText);
    log_.info("materialized automatic group " + namespaceText + " into a user group");
    return created->id;
}

void MenuBarItemGroupManager::replaceGroupSet(std::optional<MenuBarItemGroupSet> set) {
    requireMainActor();
    adopt(set ? std::move(*set) : MenuBarItemGroupSet::empty());
}

}  // namespace vell
