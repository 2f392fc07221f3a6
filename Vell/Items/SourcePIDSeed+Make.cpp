/*
 * Turns resolved menu bar items into seeds that record which process stands behind a window owned
 * by Control Center. Each item passes the filters that need no process lookup first, then both of
 * its processes are identified and its window is fingerprinted. An item that fails a step gives no
 * seed and the pass moves on to the next.
 */
#include "Vell/Items/MenuBarItem.h"
#include "Vell/Items/SourcePIDSeed.h"
#include "Vell/Items/SystemNamespaceNames.h"

#include <algorithm>

namespace vell {

namespace {

// The identities behind an item whose window Control Center (the `controlCenter` run) owns on behalf of a
// named source process.
struct ConfirmedOwnership {
    // References, not copies: makeSeeds copies what it needs into the seed while its identity
    // cache is still alive.
    const SourceProcessIdentity& owner;
    const SourceProcessIdentity& source;
};

std::optional<ConfirmedOwnership> confirmedOwnership(const MenuBarItem& item, ProcessID sourcePID,
                                                     const ProcessGeneration& controlCenter,
                                                     SourceProcessIdentityCache& identities) {
    const auto& source = identities.identity(sourcePID);
    if (!source) return std::nullopt;
    const auto& owner = identities.identity(item.ownerPID);
    // The pid alone would also match a later process that reused it; the generation ties the owner
    // to the given run.
    if (!owner || owner->generation != controlCenter) return std::nullopt;
    if (owner->bundleIdentifier != SystemNamespaceNames::controlCenter) return std::nullopt;
    // An empty process name counts as no name, so a source with neither a bundle identifier nor a
    // non-empty name is refused.
    const bool isNamed = source->bundleIdentifier || (source->processName && !source->processName->empty());
    if (!isNamed) return std::nullopt;
    return ConfirmedOwnership{*owner, *source};
}

}  // namespace

std::vector<SourcePIDSeed> SourcePIDSeed::makeSeeds(std::span<const MenuBarItem> items,
                                                    const std::unordered_set<WindowID>& excluded,
                                                    const std::unordered_map<WindowID, WindowInfo>& windows,
                                                    const ProcessGeneration& controlCenter, WallInstant now,
                                                    const SourceProcessIdentityProvider& identityProvider) {
    std::vector<SourcePIDSeed> seeds;
    std::unordered_set<WindowID> claimed;
    SourceProcessIdentityCache identities(identityProvider);
    for (const MenuBarItem& item : items) {
        if (item.tag.isControlItem() || excluded.contains(item.windowID)) continue;
        const auto window = windows.find(item.windowID);
        if (window == windows.end() || !item.sourcePID) continue;
        // The window is claimed before ownership and fingerprint are checked, so its first item
        // with a source process decides. If two items name window 7 and the first then fails,
        // window 7 gets no seed.
        if (!claimed.insert(item.windowID).second) continue;
        const auto ownership = confirmedOwnership(item, *item.sourcePID, controlCenter, identities);
        if (!ownership) continue;
        const auto fingerprint = SourcePIDWindowFingerprint::forWindow(window->second);
        if (!fingerprint) continue;
        seeds.push_back(SourcePIDSeed{item.windowID, ownership->owner.generation, *fingerprint,
                                      ownership->source.generation, ownership->source.bundleIdentifier,
                                      ownership->source.processName, now});
    }
    // Each window ID occurs at most once here, so the order is fully determined by the IDs.
    std::ranges::stable_sort(seeds, {}, &SourcePIDSeed::windowID);
    return seeds;
}

}  // namespace vell
