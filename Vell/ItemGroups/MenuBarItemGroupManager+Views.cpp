/*
 * Answers questions about groups over a list of live items without changing the stored set. Groups
 * are resolved from the items' tags by the policy, and members are then positions in that list, so
 * a resolved group has meaning only with the list it came from. Dragging and naming both turn
 * those positions back into items.
 */
#include "Vell/ItemGroups/MenuBarItemGroupManager.h"

#include "Platform/Bundle/LocalizedFormat.h"
#include "Platform/Bundle/StringCatalog.h"
#include "Platform/Concurrency/MainActor.h"
#include "Vell/ItemGroups/MenuBarItemGroupPolicy.h"

#include <algorithm>
#include <cstdint>
#include <utility>

namespace vell {

std::vector<ResolvedGroup> MenuBarItemGroupManager::resolvedGroups(std::span<const MenuBarItem> items) const {
    requireMainActor();
    std::vector<MenuBarItemTag> tags;
    // One tag per item and in the same order, which lets the policy's positions serve as indices
    // into `items`.
    for (const MenuBarItem& item : items) tags.push_back(item.tag);
    const MenuBarItemGroupSet& set = groupSet.get();
    return MenuBarItemGroupPolicy::resolve(tags, set.groups, set.suppressedAutomaticNamespaces);
}

std::vector<MenuBarItem> MenuBarItemGroupManager::itemsToMove(const MenuBarItem& dragged,
                                                              std::span<const MenuBarItem> items) const {
    requireMainActor();
    // Matched by tag, so the result holds the list's own items, which may differ from `dragged` in
    // other respects.
    const auto found = std::ranges::find_if(items, [&](const MenuBarItem& item) { return item.tag == dragged.tag; });
    if (found == items.end()) return {dragged};
    const auto position = static_cast<std::size_t>(found - items.begin());
    std::vector<MenuBarItem> moving;
    for (const std::size_t member : MenuBarItemGroupPolicy::memberIndices(position, resolvedGroups(items))) {
        if (member < items.size()) moving.push_back(items[member]);
    }
    return moving;
}

std::string MenuBarItemGroupManager::displayName(const ResolvedGroup& group, std::span<const MenuBarItem> items,
                                                 Workspace& workspace) const {
    requireMainActor();
    if (group.displayName) return *group.displayName;
    std::vector<const MenuBarItem*> members;
    for (const std::size_t member : group.memberIndices) {
        // Positions past the end are skipped: with members 2 and 5 and a list of four items, only
        // the item at 2 is used.
        if (member < items.size()) members.push_back(&items[member]);
    }
    if (members.empty()) {
        // Counts the group's positions, not the items found, since none were. The cast gives the
        // 64-bit argument that %lld reads.
        return formatLocalized(localized("[%lld items]"), static_cast<std::int64_t>(group.memberIndices.size()));
    }
    // All members are tried for an application name before the first one's derived name is used.
    for (const MenuBarItem* member : members) {
        if (auto name = member->sourceApplicationName(workspace)) return std::move(*name);
    }
    return members.front()->derivedDisplayName(workspace);
}

}  // namespace vell
