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

// Windows with a source process the service (or the application itself) vouched for: seeded ones only hold
// provisionally, so they neither count nor lend their titles.
Donors collectDonors(std::span<const MenuBarItemFacts> facts, const SourcePIDSeedsByWindow& restoredSeeds) {
    Donors donors;
    for (const auto& entry : facts) {
        const auto& window = entry.window;
        if (!entry.sourcePID || restoredSeeds.contains(window.windowID)) continue;
        ++donors.itemCounts[*entry.sourcePID];
        if (!window.title) continue;
        const auto [title, added] = donors.titles.try_emplace(*window.title, ResolvedPID{*entry.sourcePID});
        if (!added && title->second.pid != *entry.sourcePID) title->second.ambiguous = true;
    }
    return donors;
}

}  // namespace

void propagateSourcePIDs(std::span<MenuBarItemFacts> facts, const SourcePIDSeedsByWindow& restoredSeeds,
                         MenuBarItemResolution& resolution) {
    const auto isCandidate = [](const MenuBarItemFacts& entry) {
        return !entry.sourcePID && !entry.tag().isControlItem();
    };
    if (std::none_of(facts.begin(), facts.end(), isCandidate)) return;

    const Donors donors = collectDonors(facts, restoredSeeds);
    for (auto& candidate : facts) {
        const auto& window = candidate.window;
        if (!isCandidate(candidate) || !window.title) continue;
        const auto entry = donors.titles.find(*window.title);
        if (entry == donors.titles.end() || entry->second.ambiguous) continue;

        const ProcessID pid = entry->second.pid;
        const auto count = donors.itemCounts.find(pid);
        const int resolvedItems = count == donors.itemCounts.end() ? 0 : count->second;
        if (resolvedItems >= kPropagationThreshold) {
            menuBarItemLog().debug(fmt::format("getMenuBarItems: propagating sourcePID {} to unresolved windowID {} (title={})",
                                               pid, window.windowID, *window.title));
            resolution.setSource(candidate, pid);
        } else {
            menuBarItemLog().debug(fmt::format(
                "getMenuBarItems: skipping propagation of sourcePID {} to windowID {} (title={}) — PID has only {} "
                "resolved item(s)",
                pid, window.windowID, *window.title, resolvedItems));
        }
    }
}

}  // namespace vell
