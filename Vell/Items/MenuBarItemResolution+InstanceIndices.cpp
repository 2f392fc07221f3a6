/*
 * Numbers windows that share a namespace and title, so same-named items can be told apart. The
 * group key reads each entry's namespace, so whatever decides that must be set first.
 */
#include "Vell/Items/MenuBarItemResolution.h"

#include <algorithm>
#include <string>
#include <unordered_map>
#include <vector>

namespace vell {

void MenuBarItemResolution::assignInstanceIndices(std::span<MenuBarItemFacts> facts) {
    std::unordered_map<std::string, std::vector<std::size_t>> groups;
    for (std::size_t i = 0; i < facts.size(); ++i) {
        const auto& window = facts[i].window;
        groups[facts[i].itemNamespace().description() + ":" + window.title.value_or("")].push_back(i);
    }
    for (auto& [key, positions] : groups) {
        if (positions.size() < 2) continue;
        // Identifiers 40, 12, 31 sort to 12, 31, 40 and get indices 0, 1, 2, whatever order the
        // windows came in; the 0 is never written.
        std::ranges::sort(positions, {}, [&](std::size_t i) { return facts[i].window.windowID; });
        for (std::size_t k = 1; k < positions.size(); ++k) {
            facts[positions[k]].instanceIndex = static_cast<std::int64_t>(k);
        }
    }
}

}  // namespace vell
