/*
 * Derives the group list, the names and the picker choices from a snapshot of items, keeping no
 * state between calls. The live map and the groupable items come first, since itemNames needs
 * both. The tag identifier is the key that ties rows, names and choices together.
 */
#include "Vell/UI/Layout/MenuBarLayoutGroupRows.h"

#include "Vell/ItemGroups/MenuBarItemGroupManager.h"
#include "Vell/ItemGroups/MenuBarItemGrouping.h"

namespace vell::MenuBarLayoutGroupRows {

std::vector<MenuBarItem> groupableItems(std::span<const MenuBarItem> items) {
    std::vector<MenuBarItem> offered;
    for (const MenuBarItem& item : items) {
        if (MenuBarItemGrouping::isGroupable(item.tag)) offered.push_back(item);
    }
    return offered;
}

LiveItems liveItemsByID(std::span<const MenuBarItem> items) {
    LiveItems live;
    for (const MenuBarItem& item : items) live.try_emplace(item.tag.tagIdentifier(), item);
    return live;
}

ItemNames itemNames(std::span<const MenuBarItem> groupable, const LiveItems& live, Workspace& workspace) {
    ItemNames names;
    std::vector<std::string> distinct = MenuBarItem::distinctDisplayNames(groupable, workspace);
    for (std::size_t index = 0; index < groupable.size(); ++index) {
        // Names are matched to items by position, so both lists must run in the same order. For a
        // repeated identifier the first name stays.
        names.try_emplace(groupable[index].tag.tagIdentifier(), std::move(distinct[index]));
    }
    for (const auto& [identifier, item] : live) {
        // Adds the live items that no group may hold, so that each live identifier has a name.
        if (!names.contains(identifier)) names.emplace(identifier, item.displayName(workspace));
    }
    return names;
}

std::vector<GroupRow> groupRows(const MenuBarItemGroupManager& groups, std::span<const MenuBarItem> items,
                                Workspace& workspace) {
    std::vector<GroupRow> rows;
    for (const MenuBarItemGroup& group : groups.groupSet.get().groups) {
        // Members are copied as stored, without a look at the items, which keeps those that aren't
        // running in the row.
        rows.push_back({MenuBarItemGroupOrigin::user(group.id), group.name.value_or(""), group.memberIdentifiers});
    }
    for (const ResolvedGroup& resolved : groups.resolvedGroups(items)) {
        // Skips the resolved groups that aren't automatic, as the stored ones were listed above
        // and would appear twice.
        if (!resolved.origin.automaticNamespace()) continue;
        GroupRow row{resolved.origin, groups.displayName(resolved, items, workspace), {}};
        for (const std::size_t member : resolved.memberIndices) {
            // Member indices point into the same items that were given to resolvedGroups; one past
            // the end is dropped rather than read.
            if (member < items.size()) row.memberIdentifiers.push_back(items[member].tag.tagIdentifier());
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

bool canCreateGroup(const std::optional<std::string>& first, const std::optional<std::string>& second) {
    return first && second && *first != *second;
}

std::vector<MenuBarItem> itemsToGroup(const std::string& first, const std::string& second, const LiveItems& live) {
    std::vector<MenuBarItem> items;
    for (const std::string* identifier : {&first, &second}) {
        // With the first choice gone and the second live, the result holds one item, so callers
        // can't count on two.
        if (const auto found = live.find(*identifier); found != live.end()) items.push_back(found->second);
    }
    return items;
}

}  // namespace vell::MenuBarLayoutGroupRows
