#pragma once

#include "Platform/Concurrency/Observable.h"
#include "Shared/Diagnostics/DiagLog.h"
#include "Vell/ItemGroups/MenuBarItemGroup.h"
#include "Vell/ItemGroups/MenuBarItemGroupOrigin.h"
#include "Vell/ItemGroups/ResolvedGroup.h"
#include "Vell/Items/MenuBarItem.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vell {

class UserDefaults;
class Workspace;

// Keeps the item groups; observers of `groupSet` hear every change of them. Every change is made on a copy of the
// set: a copy equal to the set changes and saves nothing, any other is assigned and saved. Main thread only.
class MenuBarItemGroupManager {
public:
    // Loads the stored groups.
    explicit MenuBarItemGroupManager(UserDefaults& defaults);

    Observable<MenuBarItemGroupSet> groupSet{MenuBarItemGroupSet{}};

    // Changes (MenuBarItemGroupManager+Changes.cpp).
    //
    // A stored group of the groupable items given, by tag identifier, taken from the groups that held them; none,
    // and no change, with fewer than two distinct ones.
    std::optional<MenuBarItemGroup> createGroup(const std::optional<std::string>& name,
                                                std::span<const MenuBarItem> items);
    // Takes the identifier out of every stored group; a group left with one member goes.
    void removeMember(std::string_view identifier);
    // Deletes a stored group, or switches an automatic one off for good.
    void ungroup(const MenuBarItemGroupOrigin& origin);
    // Names a stored group (a blank name leaves it unnamed). An automatic group first becomes a stored group of the
    // groupable items given, switched off as an automatic one, in the same save.
    void renameGroup(const MenuBarItemGroupOrigin& origin, const std::optional<std::string>& name,
                     std::span<const MenuBarItem> items);
    // The whole set, as given; none means the empty set.
    void replaceGroupSet(std::optional<MenuBarItemGroupSet> set);

    // Views over live items (MenuBarItemGroupManager+Views.cpp).
    //
    // The groups present among the items, member positions in the list given.
    std::vector<ResolvedGroup> resolvedGroups(std::span<const MenuBarItem> items) const;
    // The members of the dragged item's group present in the list, in list order; the dragged item alone when it
    // is not in the list or in no group.
    std::vector<MenuBarItem> itemsToMove(const MenuBarItem& dragged, std::span<const MenuBarItem> items) const;
    // The stored name; else the name of the running application behind the first member with a source process;
    // else the first member's automatic name; with no member in the list, "[N items]" (localized). The running
    // applications are those of `workspace`.
    std::string displayName(const ResolvedGroup& group, std::span<const MenuBarItem> items,
                            Workspace& workspace) const;

private:
    // Reads the groups stored under "MenuBarItemGroups". Nothing stored, data that does not read and a newer
    // version than this program writes all leave the set empty; the stored value is never touched.
    void load();
    // Removes the key for the empty set, else writes the set's compact JSON. While the stored groups are of a newer
    // version they stay as they are: the launch's changes hold in memory only, as one NOTICE says.
    void save();
    // The change rule: assigns and saves `changed` unless it equals the set.
    void adopt(MenuBarItemGroupSet changed);
    // Turns an automatic group into a stored one of the groupable items given, in `set`; its UUID, or none when
    // too few are groupable.
    std::optional<UUID> materializeAutomaticGroup(const MenuBarItemGroupOrigin& origin,
                                                  std::span<const MenuBarItem> items, MenuBarItemGroupSet& set) const;

    const DiagLog log_{"MenuBarItemGroupManager"};
    UserDefaults& defaults_;
    // The version of stored groups newer than this program's, found by the load.
    std::optional<std::int64_t> newerStoredVersion_;
    bool didNoteUnsavedChanges_ = false;
};

}  // namespace vell
