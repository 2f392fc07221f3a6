/*
 * Decides which tags may join a group and collects those by namespace. `isGroupable` is the single
 * test for this, and `groups` applies it to each tag in one walk that keeps positions ascending.
 */
#include "Vell/ItemGroups/MenuBarItemGrouping.h"

#include "Vell/Items/SystemNamespaceNames.h"

#include <algorithm>
#include <array>
#include <unordered_map>

namespace vell::MenuBarItemGrouping {

namespace {

// Built on the first call and shared by later ones.
const std::array<MenuBarItemTag::Namespace, 9>& ungroupableNamespaces() {
    using Namespace = MenuBarItemTag::Namespace;
    static const std::array<Namespace, 9> namespaces{
        Namespace::controlCenter(),
        Namespace::systemUIServer(),
        Namespace::textInputMenuAgent(),
        Namespace::weatherMenu(),
        Namespace::passwordsMenuBarExtra(),
        Namespace::string(std::string(SystemNamespaceNames::screenCaptureUI)),
        Namespace::string(std::string(SystemNamespaceNames::screenSharingMenuAgent)),
        Namespace::string(std::string(SystemNamespaceNames::gamePolicyAgent)),
        Namespace::ownApp(),
    };
    return namespaces;
}

}  // namespace

bool isGroupable(const MenuBarItemTag& tag) {
    // Namespaces of other kinds are turned away before the list is searched.
    if (tag.namespace_.kind() != MenuBarItemTag::Namespace::Kind::string) return false;
    const auto& ungroupable = ungroupableNamespaces();
    if (std::find(ungroupable.begin(), ungroupable.end(), tag.namespace_) != ungroupable.end()) return false;
    return tag.isMovable();
}

std::vector<Group> groups(std::span<const MenuBarItemTag> tags) {
    // Namespaces are numbered in the order they first appear, which is the order of their first positions.
    std::unordered_map<MenuBarItemTag::Namespace, std::size_t> numbers;
    std::vector<Group> byFirstPosition;
    for (std::size_t position = 0; position < tags.size(); ++position) {
        if (!isGroupable(tags[position])) continue;
        // The number offered is the index the next group will get, so a new namespace must be
        // appended at once. Namespaces x, y, x number x as 0 and y as 1, and x collects positions
        // 0 and 2.
        const auto [found, isNew] = numbers.try_emplace(tags[position].namespace_, byFirstPosition.size());
        if (isNew) byFirstPosition.push_back({tags[position].namespace_, {}});
        byFirstPosition[found->second].memberIndices.push_back(position);
    }
    // Dropping the single-item groups has to wait until the walk is over, because `numbers` holds
    // indices into this vector.
    std::erase_if(byFirstPosition, [](const Group& group) { return group.memberIndices.size() < 2; });
    return byFirstPosition;
}

}  // namespace vell::MenuBarItemGrouping
