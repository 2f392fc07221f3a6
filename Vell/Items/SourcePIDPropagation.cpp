#include "Vell/Items/SourcePIDPropagation.h"

#include "Vell/Items/MenuBarItemLog.h"

#include <fmt/format.h>

#include <algorithm>
#include <string>
#include <unordered_map>

namespace vell {

namespace {

// Items of one process only lend their title's owner to an unresolved window when the process shows at least this
// many resolved items; one item alone is too weak a sign.
constexpr int kPropagationThreshold = 2;

// What the donors say about one window title.
struct ResolvedPID {
    ProcessID pid = 0;
    bool ambiguous = false;  // donors of different processes carry the title
};

struct Donors {
    std::unordered_map<ProcessID, int> itemCounts;
    std::unordered_map<std::string, ResolvedPID> titles;
};

// Items with a source process the service (or the application itself) vouched for: seeded ones only hold
// provisionally, so they neither count nor lend their titles.
Donors collectDonors(std::span<const MenuBarItem> items, const SourcePIDSeedsByWindow& restoredSeeds) {
    Donors donors;
    for (const auto& item : items) {
        if (!item.sourcePID || restoredSeeds.contains(item.windowID)) continue;
        ++donors.itemCounts[*item.sourcePID];
        if (!item.title) continue;
        const auto [entry, added] = donors.titles.try_emplace(*item.title, ResolvedPID{*item.sourcePID});
        if (!added && entry->second.pid != *item.sourcePID) entry->second.ambiguous = true;
    }
    return donors;
}

}  // namespace

void propagateSourcePIDs(std::vector<MenuBarItem>& items, std::span<const WindowInfo> windows,
                         const SourcePIDSeedsByWindow& restoredSeeds) {
    const auto isCandidate = [](const MenuBarItem& item) { return !item.sourcePID && !item.tag.isControlItem(); };
    if (std::none_of(items.begin(), items.end(), isCandidate)) return;

    const Donors donors = collectDonors(items, restoredSeeds);
    for (std::size_t i = 0; i < items.size(); ++i) {
        const MenuBarItem& candidate = items[i];
        if (!isCandidate(candidate) || !candidate.title) continue;
        const auto entry = donors.titles.find(*candidate.title);
        if (entry == donors.titles.end() || entry->second.ambiguous) continue;

        const ProcessID pid = entry->second.pid;
        const auto count = donors.itemCounts.find(pid);
        const int resolvedItems = count == donors.itemCounts.end() ? 0 : count->second;
        if (resolvedItems >= kPropagationThreshold) {
            menuBarItemLog().debug(fmt::format("getMenuBarItems: propagating sourcePID {} to unresolved windowID {} (title={})",
                                               pid, candidate.windowID, *candidate.title));
            items[i] = MenuBarItem(windows[i], pid);
        } else {
            menuBarItemLog().debug(fmt::format(
                "getMenuBarItems: skipping propagation of sourcePID {} to windowID {} (title={}) — PID has only {} "
                "resolved item(s)",
                pid, candidate.windowID, *candidate.title, resolvedItems));
        }
    }
}

}  // namespace vell
