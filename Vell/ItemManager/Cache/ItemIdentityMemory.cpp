/*
 * Carries source processes over from earlier readings to items whose own reading lacks or
 * contradicts them. restoreSourcePIDBaselines corrects a pass's items from the session baselines
 * and notes in the pass which seeds filled a gap. refreshSourcePIDSeeds later reads those notes,
 * so it has to run after the restore and on the same pass state. It separates seeds that were
 * merely restored from fresh ones made from the pass's items, then updates both the baselines in
 * memory and the seeds in the defaults. Seeds are checked against the window, the Control Center
 * process and the running processes before they are used again.
 */
#include "Vell/ItemManager/Cache/ItemIdentityMemory.h"

#include "Platform/Concurrency/MainActor.h"
#include "Vell/ItemManager/Cache/CachePassState.h"
#include "Vell/ItemManager/Layout/LayoutStore.h"
#include "Vell/Items/MenuBarItemReader.h"
#include "Vell/Items/SourceProcessIdentityCache.h"

#include <set>
#include <string>
#include <unordered_set>

namespace vell {

namespace {

// The item as the seed's source process would have named it: the seed's bundle identifier, else its process
// name, else no namespace; title, instance and everything the window says kept.
MenuBarItem restoredItem(const MenuBarItem& item, const SourcePIDSeed& seed) {
    MenuBarItem restored = item;
    if (seed.bundleIdentifier) {
        restored.tag.namespace_ = MenuBarItemTag::Namespace::string(*seed.bundleIdentifier);
    } else if (seed.processName) {
        restored.tag.namespace_ = MenuBarItemTag::Namespace::string(*seed.processName);
    } else {
        restored.tag.namespace_ = MenuBarItemTag::Namespace::null();
    }
    restored.tag.windowID = item.windowID;
    restored.sourcePID = seed.sourceGeneration.pid;
    return restored;
}

// The items with what their windows say now, each keeping its tag and source process.
void refreshFromWindows(std::vector<MenuBarItem>& items, const std::unordered_map<WindowID, WindowInfo>& windows) {
    for (MenuBarItem& item : items) {
        const auto window = windows.find(item.windowID);
        // An item whose window is not in the snapshot keeps what it had.
        if (window == windows.end()) continue;
        item.ownerPID = window->second.ownerPID;
        item.bounds = window->second.bounds;
        item.title = window->second.title;
        item.isOnScreen = window->second.isOnScreen;
    }
}

// By window; a later seed of a window replaces an earlier one.
SourcePIDSeedsByWindow seedsByWindowID(std::span<const SourcePIDSeed> seeds) {
    SourcePIDSeedsByWindow byWindow;
    for (const SourcePIDSeed& seed : seeds) byWindow.insert_or_assign(seed.windowID, seed);
    return byWindow;
}

}  // namespace

// The stored seeds are built from the member defaults_, which the class declares before them and
// which is therefore already bound.
ItemIdentityMemory::ItemIdentityMemory(Dependencies dependencies)
    : reader_(dependencies.reader),
      defaults_(dependencies.defaults),
      layout_(dependencies.layout),
      log_(std::move(dependencies.log)),
      storedSeeds_(defaults_) {}

std::vector<MenuBarItem> ItemIdentityMemory::reusingCachedIdentities(std::vector<MenuBarItem> items,
                                                                     std::span<const MenuBarItem> cached) {
    // Holds pointers into `cached`, which must stay unchanged during the call. If a window occurs
    // twice there, the later item wins.
    std::unordered_map<WindowID, const MenuBarItem*> cachedByWindow;
    for (const MenuBarItem& item : cached) cachedByWindow.insert_or_assign(item.windowID, &item);
    for (MenuBarItem& item : items) {
        if (item.sourcePID) continue;
        const auto twin = cachedByWindow.find(item.windowID);
        if (twin == cachedByWindow.end()) continue;
        const MenuBarItem& known = *twin->second;
        // The window number alone is not taken as proof of the same item: owner and title must
        // agree too. Two missing titles count as equal.
        if (!known.sourcePID || known.ownerPID != item.ownerPID || known.title != item.title) continue;
        // Only the identity is taken over; bounds and the other window facts stay those of the new
        // reading.
        item.tag = known.tag;
        item.sourcePID = known.sourcePID;
    }
    return items;
}

// Works on pass.items in place. An item is changed only if it is no control item, has a baseline
// that differs from its source process, has its window in the snapshot, and its seed still yields
// the seeded process. An item failing one of these stays as it was read.
void ItemIdentityMemory::restoreSourcePIDBaselines(CachePassState& pass) {
    requireMainActor();
    const auto& controlCenter = pass.snapshot.controlCenterGeneration;
    // A seed is checked against the Control Center process it is used under, so without one no
    // baseline can be applied.
    if (baselines_.empty() || !controlCenter) return;
    SourceProcessIdentityCache identities(runningIdentities(reader_.workspace()));
    bool didRestore = false;
    for (MenuBarItem& item : pass.items) {
        if (item.tag.isControlItem()) continue;
        const auto baseline = baselines_.find(item.windowID);
        if (baseline == baselines_.end()) continue;
        const SourcePIDSeed& seed = baseline->second;
        const ProcessID seededPID = seed.sourceGeneration.pid;
        if (item.sourcePID == seededPID) continue;
        const auto window = pass.snapshot.windowsByID.find(item.windowID);
        if (window == pass.snapshot.windowsByID.end()) continue;
        const auto restoredPID = SourcePIDSeed::seededSourcePID(item.sourcePID, &seed, window->second, *controlCenter,
                                                                WallClock::now(), identities);
        // Any other answer, including none, means that the seed did not prevail for this window.
        if (restoredPID != seededPID) continue;
        const std::string windowText = std::to_string(item.windowID);
        if (!item.sourcePID) {
            log_.info("SourcePID unresolved for windowID " + windowText +
                      "; restoring the generation-validated in-session baseline " + std::to_string(seededPID));
            // Only a filled gap is noted. An item whose differing process is reverted is corrected
            // too, but its seed does not join the applied ones, so refreshSourcePIDSeeds will not
            // count it as retained.
            pass.appliedSourcePIDSeeds.insert_or_assign(item.windowID, seed);
        } else {
            log_.warning("SourcePID changed for windowID " + windowText + ": " + std::to_string(seededPID) + " -> " +
                         std::to_string(*item.sourcePID) + ", reverting to the generation-validated baseline");
        }
        // Comes after the log lines because it overwrites the source process that they report.
        item = restoredItem(item, seed);
        didRestore = true;
    }
    // Brings all items of the pass to the snapshot's window facts, not just the restored ones.
    if (didRestore) refreshFromWindows(pass.items, pass.snapshot.windowsByID);
}

void ItemIdentityMemory::refreshSourcePIDSeeds(const CachePassState& pass) {
    requireMainActor();
    // Read now instead of taken from the pass's snapshot, so that seeds are checked against the
    // Control Center running at this moment. If there is none, `retained` and `fresh` stay empty,
    // and the merge and the stored update below still run with them.
    const auto controlCenter = reader_.currentControlCenter();
    const WallInstant now = WallClock::now();
    SourcePIDSeedsByWindow retained;
    std::vector<SourcePIDSeed> fresh;
    if (controlCenter) {
        std::unordered_set<WindowID> passWindows;
        for (const MenuBarItem& item : pass.items) passWindows.insert(item.windowID);
        SourceProcessIdentityCache identities(runningIdentities(reader_.workspace()));
        const auto& windows = pass.snapshot.windowsByID;
        for (const auto& [windowID, seed] : pass.appliedSourcePIDSeeds) {
            const auto window = windows.find(windowID);
            // The window must still belong to an item of the pass as well as to the snapshot; a
            // seed for an item that has since left the pass is dropped.
            const bool holds = passWindows.contains(windowID) && window != windows.end() &&
                               seed.holds(window->second, *controlCenter, now, SourcePIDSeed::kMaximumAge, identities);
            if (holds) retained.insert_or_assign(windowID, seed);
        }
        // makeSeeds is told which windows owe their process to a restored seed, as such an item
        // repeats the seed and does not confirm it anew.
        std::unordered_set<WindowID> retainedWindows;
        for (const auto& entry : retained) retainedWindows.insert(entry.first);
        fresh = SourcePIDSeed::makeSeeds(pass.items, retainedWindows, windows, *controlCenter, now,
                                         runningIdentities(reader_.workspace()));
    }
    // The baselines are kept in an ordered map, while the seed functions work on
    // SourcePIDSeedsByWindow, hence the conversion there and back.
    const SourcePIDSeedsByWindow previous(baselines_.begin(), baselines_.end());
    const SourcePIDSeedsByWindow merged = SourcePIDSeed::mergedBaselines(previous, fresh, retained);
    baselines_ = std::map<WindowID, SourcePIDSeed>(merged.begin(), merged.end());

    // Taken before the update below, since the new seeds are weighed against those stored so far.
    const SourcePIDSeedsByWindow stored = seedsByWindowID(storedSeeds_.seeds());
    const std::vector<SourcePIDSeed> seeds = SourcePIDSeed::stabilizedSeeds(
        SourcePIDSeed::combinedSeeds(fresh, retained), stored, now, SourcePIDSeed::kRefreshInterval);
    // The defaults are written only when the update reports a change, so a pass that alters
    // nothing costs no write.
    if (storedSeeds_.update(seeds)) SourcePIDSeed::persistSeeds(seeds, defaults_);
    if (!retained.empty()) {
        log_.debug("cacheItemsRegardless: retained " + std::to_string(retained.size()) +
                   " restored source PID(s) provisionally while persisting " + std::to_string(fresh.size()) +
                   " fresh confirmation(s)");
    }
}

void ItemIdentityMemory::forgetBaselines() {
    requireMainActor();
    baselines_.clear();
}

std::vector<MenuBarItem> ItemIdentityMemory::controlCenterGenericItems(std::span<const MenuBarItem> items) {
    std::vector<MenuBarItem> generic;
    for (const MenuBarItem& item : items) {
        if (item.tag.isControlCenterGenericItem()) generic.push_back(item);
    }
    return generic;
}

void ItemIdentityMemory::markPreviouslyCachedItemsKnown(const CachePassState& pass) {
    requireMainActor();
    if (pass.previousItemWindowIDs.empty()) return;
    const std::unordered_set<WindowID> previous(pass.previousItemWindowIDs.begin(), pass.previousItemWindowIDs.end());
    ObservedProperty<std::set<std::string>>& known = layout_.knownItemIdentifiers();
    for (const MenuBarItem& item : pass.items) {
        // A window that was not there before is left out, so a newly arrived item does not become
        // known here.
        if (!item.sourcePID || !previous.contains(item.windowID)) continue;
        const std::string identifier = item.tag.baseTagIdentifier();
        // Skips the modification for an identifier already held, so the observed set is touched
        // just for new ones.
        if (known.get().contains(identifier)) continue;
        known.modify([&](std::set<std::string>& identifiers) { identifiers.insert(identifier); });
    }
    // One save after the loop covers all the additions, instead of one for each item.
    layout_.saveKnownItemIdentifiers();
}

}  // namespace vell
