#pragma once

#include "Vell/ItemGroups/MenuBarItemGroupOrigin.h"
#include "Vell/Items/MenuBarItem.h"

#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace vell {

class MenuBarItemGroupManager;
class Workspace;

// What the layout pane's item groups section shows and acts on, worked out from the items of the item cache (in
// the order visible, hidden, always-hidden) and the group manager; items are named by their tag identifiers.
// Needs no display.
namespace MenuBarLayoutGroupRows {

// One group as a row of the list.
struct GroupRow {
    MenuBarItemGroupOrigin origin;
    // A stored group's name, empty when it has none; an automatic group's name as the group manager gives it.
    std::string name;
    std::vector<std::string> memberIdentifiers;

    bool isUserGroup() const { return origin.userGroupID() != nullptr; }
    // The row's key in the list: its origin's identifier.
    std::string identity() const { return origin.identifier(); }

    bool operator==(const GroupRow&) const = default;
};

using LiveItems = std::map<std::string, MenuBarItem>;
using ItemNames = std::map<std::string, std::string>;

// The items the pickers offer, in order: those a group may hold, whether grouped already or not.
std::vector<MenuBarItem> groupableItems(std::span<const MenuBarItem> items);
// The items by tag identifier; of two with the same identifier, the first.
LiveItems liveItemsByID(std::span<const MenuBarItem> items);
// The names of the live items by tag identifier, among the running applications of `workspace`: the groupable
// ones told apart from each other as one list shows them (MenuBarItem::distinctDisplayNames), any other by its
// display name alone.
ItemNames itemNames(std::span<const MenuBarItem> groupable, const LiveItems& live, Workspace& workspace);
// Every stored group in stored order, whether its members run or not; then the automatic groups present among
// the items, in the order the group manager resolves them, named after the running applications of `workspace`.
std::vector<GroupRow> groupRows(const MenuBarItemGroupManager& groups, std::span<const MenuBarItem> items,
                                Workspace& workspace);

// Whether two different items are chosen.
bool canCreateGroup(const std::optional<std::string>& first, const std::optional<std::string>& second);
// The live items of the two choices, first then second; a choice no longer live is left out.
std::vector<MenuBarItem> itemsToGroup(const std::string& first, const std::string& second, const LiveItems& live);

}  // namespace MenuBarLayoutGroupRows

}  // namespace vell
