/*
 * Rebuilds the cache's state against one reading of the running applications and the listed
 * windows. The readings are taken before the state lock, the state is then changed under a single
 * hold of it, and storage follows after its release. Miss counts travel in a circle: the probe
 * memory seeds new records, and the counts of the records are folded back into the memory and
 * saved.
 */
#include "Pellis/SourcePIDCache.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <algorithm>
#include <unordered_map>

// The clean-up that keeps the records and both caches in step with the running applications and the menu-bar
// windows, and the probe memory it persists.

namespace vell::Pellis {

namespace {

// Crossing this size triggers a purge of the identifiers without a record; it is not a hard limit
// on what remains.
constexpr std::size_t kMostRememberedApplications = 1024;

using Records = std::vector<std::shared_ptr<CachedApplication>>;

// The records in the workspace's order: a process already known keeps its record and what it learnt, a new one
// gets a record seeded from the probe memory.
Records recordsFor(const std::vector<RunningApplication>& running, const Records& old, const ProbeMemory& memory,
                   ContinuousInstant now) {
    std::unordered_map<ProcessID, std::shared_ptr<CachedApplication>> byPID;
    for (const auto& record : old) byPID[record->pid()] = record;
    Records records;
    for (const RunningApplication& application : running) {
        if (const auto known = byPID.find(application.processIdentifier); known != byPID.end()) {
            records.push_back(known->second);
            continue;
        }
        std::int64_t storedMisses = 0;
        // An application without a bundle identifier has no entry to look up and starts from zero
        // misses.
        if (application.bundleIdentifier) {
            const auto stored = memory.find(*application.bundleIdentifier);
            if (stored != memory.end()) storedMisses = stored->second;
        }
        records.push_back(CachedApplication::seeded(application, storedMisses, now));
    }
    return records;
}

// The smallest miss count among the records of each bundle identifier.
std::map<std::string, int> fewestMissesByBundle(const Records& records) {
    std::map<std::string, int> fewest;
    for (const auto& record : records) {
        const auto& bundleIdentifier = record->runningApp().bundleIdentifier;
        if (!bundleIdentifier) continue;
        const int misses = record->state().consecutiveMisses;
        // emplace leaves an existing entry alone, so the smaller count is set by hand: processes
        // with 5 and 1 misses under one identifier give 1.
        const auto [entry, isNew] = fewest.emplace(*bundleIdentifier, misses);
        if (!isNew) entry->second = std::min(entry->second, misses);
    }
    return fewest;
}

}  // namespace

void SourcePIDCache::cleanup() {
    const auto running = facilities_.workspace.runningApplications();
    log_.debug("Performing PID cache cleanup");
    const auto listed = facilities_.bridging.getMenuBarWindowList(MenuBarWindowListOption::itemsOnly);
    const std::set<WindowID> listedWindows(listed.begin(), listed.end());
    std::set<ProcessID> runningPIDs;
    for (const auto& application : running) runningPIDs.insert(application.processIdentifier);
    const ProbeMemory memory = probeMemory_.get();
    const auto now = ContinuousClock::now();

    const auto terminated = state_.withLock([&](State& state) {
        std::set<ProcessID> gone;
        // Collected before the records are replaced below, as the old list is the one that still
        // names the terminated processes.
        for (const auto& record : state.apps) {
            if (!runningPIDs.contains(record->pid())) gone.insert(record->pid());
        }
        state.apps = recordsFor(running, state.apps, memory, now);
        // Owners go first, since the next step asks which windows still have one. The failure
        // counts go last, since they are kept just as long as their window has a negative entry.
        std::erase_if(state.pids, [&](const auto& entry) {
            return !listedWindows.contains(entry.first) || !runningPIDs.contains(entry.second);
        });
        std::erase_if(state.negativeUntil,
                      [&](const auto& entry) { return entry.second <= now || state.pids.contains(entry.first); });
        std::erase_if(state.negativeFailures,
                      [&](const auto& entry) { return !state.negativeUntil.contains(entry.first); });
        return gone;
    });
    if (!terminated.empty()) {
        log_.info(fmt::format("Cleaned up PID cache entries for terminated processes: [{}]", fmt::join(terminated, ", ")));
    }
    persistProbeMemory(memory);
}

void SourcePIDCache::persistProbeMemory(ProbeMemory previous) {
    const auto fewest = fewestMissesByBundle(applications());
    for (const auto& [bundleIdentifier, misses] : fewest) {
        // A count of 1 is removed, 3 is kept as 3 and 7 is stored as 4. Identifiers without a
        // record are left as they were, so an application that has quit keeps its count.
        if (misses > 1) {
            previous[bundleIdentifier] = std::min<std::int64_t>(misses, kMostStoredMisses);
        } else {
            previous.erase(bundleIdentifier);
        }
    }
    if (previous.size() > kMostRememberedApplications) {
        std::erase_if(previous, [&](const auto& entry) { return !fewest.contains(entry.first); });
    }
    probeMemory_.set(previous);
    facilities_.probeStore.save(previous);
}

}  // namespace vell::Pellis
