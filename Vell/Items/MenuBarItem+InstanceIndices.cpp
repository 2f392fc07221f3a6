/*
 * Numbers the items that share a namespace and title by rebuilding all but the first of each group
 * with its position as instance index.
 */
#include "Vell/Items/MenuBarItem.h"

#include <algorithm>
#include <unordered_map>

namespace vell {

void MenuBarItem::assignInstanceIndices(std::vector<MenuBarItem>& items,
                                        const std::unordered_map<WindowID, WindowInfo>& windowsByID) {
    std::unordered_map<std::string, std::vector<std::size_t>> groups;
    for (std::size_t i = 0; i < items.size(); ++i) {
        groups[items[i].tag.namespace_.description() + ":" + items[i].tag.title].push_back(i);
    }
    for (auto& [key, positions] : groups) {
        if (positions.size() < 2) continue;
        // Windows 40, 12 and 31 sort to 12, 31, 40, so 31 gets index 1 and 40 index 2, whatever
        // order the items came in.
        std::sort(positions.begin(), positions.end(),
                  [&](std::size_t a, std::size_t b) { return items[a].windowID < items[b].windowID; });
        for (std::size_t k = 1; k < positions.size(); ++k) {
            MenuBarItem& item = items[positions[k]];
            const auto record = windowsByID.find(item.windowID);
            // An item without a record keeps its tag, and its position still counts.
            if (record == windowsByID.end()) continue;
            item = MenuBarItem(record->second, item.sourcePID, static_cast<std::int64_t>(k));
        }
    }
}

}  // namespace vell
