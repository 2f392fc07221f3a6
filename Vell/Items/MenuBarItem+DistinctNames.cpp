/*
 * Works in two passes: the first counts each display name, the second extends the shared ones.
 */
#include "Vell/Items/MenuBarItem.h"

#include <map>

namespace vell {

std::vector<std::string> MenuBarItem::distinctDisplayNames(std::span<const MenuBarItem> items, Workspace& workspace) {
    std::vector<std::string> names;
    names.reserve(items.size());
    std::map<std::string, int> counts;
    for (const MenuBarItem& item : items) ++counts[names.emplace_back(item.displayName(workspace))];
    for (std::size_t index = 0; index < items.size(); ++index) {
        // The counts keep the names as first made, so of two items named "Clock" both get their
        // identifier, not just one.
        if (counts[names[index]] > 1) names[index] += " \u2014 " + items[index].tag.tagIdentifier();
    }
    return names;
}

}  // namespace vell
