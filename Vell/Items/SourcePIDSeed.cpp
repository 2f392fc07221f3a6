/*
 * Remembers which process stands behind a Control Center window and gives that answer back later,
 * once it has been proved again. makeSeeds turns resolved items into seeds, and stabilizedSeeds,
 * combinedSeeds and mergedBaselines reconcile seeds with stored or surviving ones.
 * restoreSourcePIDs and seededSourcePID are the way back from a seed to a process, and both rely
 * on holds for the proof. Process lookups go through a SourceProcessIdentityCache, so a pass that
 * shares one cache judges its windows against a single view of the running processes.
 */
#include "Vell/Items/SourcePIDSeed.h"

#include "Vell/Items/MenuBarItem.h"
#include "Vell/Items/SystemNamespaceNames.h"

#include <algorithm>
#include <tuple>

namespace vell {

namespace {

// Gives seeds a repeatable order, which matters most to combinedSeeds, whose seeds come out of an
// unordered map.
std::vector<SourcePIDSeed> sortedByWindow(std::vector<SourcePIDSeed> seeds) {
    std::ranges::stable_sort(seeds, {}, &SourcePIDSeed::windowID);
    return seeds;
}

// The identities behind an item whose window Control Center (the `controlCenter` run) owns on behalf of a
// named source process.
struct ConfirmedOwnership {
    // Both references point into the identity cache that was passed to confirmedOwnership, so this
    // must not outlive that cache.
    const SourceProcessIdentity& owner;
    const SourceProcessIdentity& source;
};

std::optional<ConfirmedOwnership> confirmedOwnership(const MenuBarItem& item, ProcessID sourcePID,
                                                     const ProcessGeneration& controlCenter,
                                                     SourceProcessIdentityCache& identities) {
    // The owner lookup below may insert into the cache, but references to unordered_map elements
    // survive a rehash, so `source` stays valid.
    const auto& source = identities.identity(sourcePID);
    if (!source) return std::nullopt;
    const auto& owner = identities.identity(item.ownerPID);
    // The whole run is compared, not just the process identifier, because the system reuses
    // identifiers.
    if (!owner || owner->generation != controlCenter) return std::nullopt;
    if (owner->bundleIdentifier != SystemNamespaceNames::controlCenter) return std::nullopt;
    // A source with neither a bundle identifier nor a non-empty process name is refused, since its
    // seed could never pass `matches`.
    const bool isNamed = source->bundleIdentifier || (source->processName && !source->processName->empty());
    if (!isNamed) return std::nullopt;
    return ConfirmedOwnership{*owner, *source};
}

}  // namespace

bool SourcePIDSeed::isSameApartFromCaptureDate(const SourcePIDSeed& other) const {
    const auto fields = [](const SourcePIDSeed& seed) {
        // Ties references, so no strings are copied. A field added to the seed must be added here
        // too, or seeds that differ in it would count as the same.
        return std::tie(seed.windowID, seed.windowOwnerGeneration, seed.windowFingerprint, seed.sourceGeneration,
                        seed.bundleIdentifier, seed.processName);
    };
    return fields(*this) == fields(other);
}

bool SourcePIDSeed::matches(const std::optional<SourceProcessIdentity>& identity) const {
    if (!identity || identity->generation != sourceGeneration) return false;
    // When the seed has a bundle identifier it decides alone, so a changed process name does not
    // invalidate the seed.
    if (bundleIdentifier) return identity->bundleIdentifier == bundleIdentifier;
    return processName && !processName->empty() && !identity->bundleIdentifier &&
           identity->processName == processName;
}

SourcePIDSeedsByWindow SourcePIDSeed::restoreSourcePIDs(const SourcePIDSeedsByWindow& seeds,
                                                        std::span<std::optional<ProcessID>> sourcePIDs,
                                                        std::span<const WindowInfo> windows,
                                                        const ProcessGeneration& controlCenter, WallInstant now,
                                                        const SourceProcessIdentityProvider& identityProvider,
                                                        Duration maximumAge) {
    SourcePIDSeedsByWindow applied;
    if (seeds.empty()) return applied;
    SourceProcessIdentityCache identities(identityProvider);
    // Stops at the shorter span: with five windows and three entries, only positions 0 to 2 are
    // looked at.
    for (std::size_t index = 0; index < windows.size() && index < sourcePIDs.size(); ++index) {
        if (sourcePIDs[index]) continue;
        const WindowInfo& window = windows[index];
        const auto seed = seeds.find(window.windowID);
        if (seed == seeds.end() || !seed->second.holds(window, controlCenter, now, maximumAge, identities)) continue;
        sourcePIDs[index] = seed->second.sourceGeneration.pid;
        // A window listed twice can have both positions filled but leaves one entry here.
        applied.insert_or_assign(window.windowID, seed->second);
    }
    return applied;
}

std::optional<ProcessID> SourcePIDSeed::seededSourcePID(std::optional<ProcessID> current, const SourcePIDSeed* seed,
                                                        const WindowInfo& window,
                                                        const ProcessGeneration& controlCenter, WallInstant now,
                                                        SourceProcessIdentityCache& identities) {
    // When the current process is already the seed's, the check is skipped, because either outcome
    // would give the same answer. An absent `current` never equals the seed's process and goes on
    // to the check.
    if (!seed || current == seed->sourceGeneration.pid) return current;
    if (seed->holds(window, controlCenter, now, kMaximumAge, identities)) return seed->sourceGeneration.pid;
    return current;
}

// Cheapest tests first: the fingerprint and the source process's identity come last.
bool SourcePIDSeed::holds(const WindowInfo& window, const ProcessGeneration& controlCenter, WallInstant now,
                          Duration maximumAge, SourceProcessIdentityCache& identities) const {
    const Duration age = now - capturedAt;
    // A capture date later than now, as after the clock was set back, gives a negative age and
    // fails. The upper bound is inclusive: at a maximum of 300 seconds, an age of exactly 300
    // still passes.
    if (age < Duration::zero() || age > maximumAge) return false;
    if (windowID != window.windowID || windowOwnerGeneration != controlCenter) return false;
    if (window.ownerPID != windowOwnerGeneration.pid) return false;
    const auto& owner = identities.identity(window.ownerPID);
    // Comparing with `controlCenter` above covers only what the caller passed in; this asks
    // whether the process now found under that identifier is the same run.
    if (!owner || owner->generation != windowOwnerGeneration) return false;
    if (owner->bundleIdentifier != SystemNamespaceNames::controlCenter) return false;
    // A window that yields no fingerprint compares as an empty optional, which is unequal to the
    // seed's value, so it fails here.
    if (SourcePIDWindowFingerprint::forWindow(window) != windowFingerprint) return false;
    // Looks up by process identifier alone; `matches` then compares the run, so another process
    // that has since received the identifier fails.
    return matches(identities.identity(sourceGeneration.pid));
}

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
        // Claiming comes after the window and source tests, so an unresolved item leaves its
        // window open to a later one. It comes before the ownership test, so an item that fails
        // there still shuts out later items of the same window.
        if (!claimed.insert(item.windowID).second) continue;
        const auto ownership = confirmedOwnership(item, *item.sourcePID, controlCenter, identities);
        if (!ownership) continue;
        const auto fingerprint = SourcePIDWindowFingerprint::forWindow(window->second);
        if (!fingerprint) continue;
        // Filled by position, so the values must follow the order in which the fields are
        // declared. The names are copied because `ownership` refers into the local cache.
        seeds.push_back(SourcePIDSeed{item.windowID, ownership->owner.generation, *fingerprint,
                                      ownership->source.generation, ownership->source.bundleIdentifier,
                                      ownership->source.processName, now});
    }
    return sortedByWindow(std::move(seeds));
}

SourcePIDSeedsByWindow SourcePIDSeed::mergedBaselines(const SourcePIDSeedsByWindow& previous,
                                                      std::span<const SourcePIDSeed> fresh,
                                                      const SourcePIDSeedsByWindow& surviving) {
    SourcePIDSeedsByWindow baselines;
    for (const SourcePIDSeed& seed : fresh) baselines.insert_or_assign(seed.windowID, seed);
    for (const auto& [windowID, seed] : surviving) {
        if (baselines.contains(windowID)) continue;
        const auto baseline = previous.find(windowID);
        // A surviving seed without a previous baseline, or differing from it in more than the
        // date, is dropped. The surviving seed is stored rather than the old baseline, so its
        // capture date is the one carried on.
        if (baseline != previous.end() && baseline->second.isSameApartFromCaptureDate(seed)) {
            baselines.emplace(windowID, seed);
        }
    }
    return baselines;
}

std::vector<SourcePIDSeed> SourcePIDSeed::combinedSeeds(std::span<const SourcePIDSeed> fresh,
                                                        const SourcePIDSeedsByWindow& surviving) {
    SourcePIDSeedsByWindow combined = surviving;
    // With surviving seeds for windows 1 and 2 and fresh ones for 2 and 3, the result is the
    // surviving 1, the fresh 2 and the fresh 3.
    for (const SourcePIDSeed& seed : fresh) combined.insert_or_assign(seed.windowID, seed);
    std::vector<SourcePIDSeed> seeds;
    seeds.reserve(combined.size());
    for (auto& [windowID, seed] : combined) seeds.push_back(std::move(seed));
    return sortedByWindow(std::move(seeds));
}

std::vector<SourcePIDSeed> SourcePIDSeed::stabilizedSeeds(std::span<const SourcePIDSeed> seeds,
                                                          const SourcePIDSeedsByWindow& stored, WallInstant now,
                                                          Duration refreshInterval) {
    std::vector<SourcePIDSeed> stabilized;
    stabilized.reserve(seeds.size());
    for (const SourcePIDSeed& seed : seeds) {
        const auto previous = stored.find(seed.windowID);
        // At an interval of 60 seconds, an unchanged seed stored 59 seconds ago keeps its old
        // date, while one stored 60 seconds ago takes the new date. A stored date in the future is
        // replaced as well, so it cannot stay in place until the clock catches up.
        const bool keepsStoredDate = previous != stored.end() && previous->second.isSameApartFromCaptureDate(seed) &&
                                     now - previous->second.capturedAt >= Duration::zero() &&
                                     now - previous->second.capturedAt < refreshInterval;
        stabilized.push_back(keepsStoredDate ? previous->second : seed);
    }
    return sortedByWindow(std::move(stabilized));
}

}  // namespace vell
