/*
 * Performs the reading stage of a cache pass: it fetches the items, cleans the list and records
 * which windows were seen. `enumerateItems` drives the steps and hands its results on through the
 * `CachePassState`; false means that the pass must stop there. An unusable reading is refused
 * while the cache still holds items, so the old list survives. The recent window cycles outlast a
 * single pass and are touched on the main actor.
 */
#include "Vell/ItemManager/Cache/CachePass.h"

#include "Platform/Concurrency/MainActor.h"
#include "Platform/Concurrency/Sleep.h"
#include "Vell/ItemManager/Cache/CachePassState.h"
#include "Vell/ItemManager/Cache/CachePipeline.h"
#include "Vell/ItemManager/Cache/ItemIdentityMemory.h"
#include "Vell/ItemManager/Common/ListText.h"
#include "Vell/ItemManager/ControlItems/ControlItemDiscovery.h"
#include "Vell/ItemManager/Layout/LayoutSolver+OrderHelpers.h"
#include "Vell/ItemManager/Moves/MoveEngine.h"
#include "Vell/Items/MenuBarItemReader.h"

#include <algorithm>
#include <chrono>
#include <unordered_set>

namespace vell {

namespace {

// The warning in `retryEmptyReading` spells this delay out, so change the two together.
constexpr Duration kEmptyReadingRetryDelay = std::chrono::milliseconds(250);
// The number of readings whose windows still count as recent.
constexpr std::size_t kRecentItemWindowIDCycles = 10;

// The (namespace text, title) pair of each item, for the check that a reading titles items after their owners.
std::vector<std::pair<std::string, std::string>> namespaceTitlePairs(std::span<const MenuBarItem> items) {
    std::vector<std::pair<std::string, std::string>> pairs;
    pairs.reserve(items.size());
    for (const MenuBarItem& item : items) pairs.emplace_back(item.tag.namespace_.description(), item.tag.title);
    return pairs;
}

std::vector<WindowID> reversedWindowIDs(std::span<const MenuBarItem> items) {
    std::vector<WindowID> windowIDs;
    windowIDs.reserve(items.size());
    for (auto item = items.rbegin(); item != items.rend(); ++item) windowIDs.push_back(item->windowID);
    return windowIDs;
}

std::vector<std::string> tagDescriptions(std::span<const MenuBarItem> items) {
    std::vector<std::string> descriptions;
    descriptions.reserve(items.size());
    for (const MenuBarItem& item : items) descriptions.push_back(item.tag.description());
    return descriptions;
}

}  // namespace

Task<bool> CachePass::enumerateItems(CachePassState& pass) {
    auto reading = readMenuBarItems(pass);
    pass.snapshot = co_await std::move(reading);
    // The manager may have gone during the wait, so this test precedes any use of `dependencies_`.
    if (pass.isManagerGone()) co_return false;
    if (pass.snapshot.items.empty()) {
        auto retrying = retryEmptyReading(pass);
        if (!co_await std::move(retrying)) co_return false;
    }
    // The list is moved out, so from here on `pass.items` is the one to use; the snapshot still
    // supplies its source PID seeds below.
    pass.items = std::move(pass.snapshot.items);
    if (pass.options.reuseCachedIdentities) {
        pass.items =
            ItemIdentityMemory::reusingCachedIdentities(std::move(pass.items), dependencies_.itemCache.get().managedItems());
    }
    log_.debug("cacheItemsRegardless: getMenuBarItems returned " + std::to_string(pass.items.size()) + " items");
    // Clones go before the plausibility check and the window record, so they influence neither.
    dropCloneItems(pass);
    pass.droppedControlItemWindowIDs = dependencies_.discovery.pruneOwnWindows(pass.items);
    if (isImplausibleReading(pass)) co_return false;
    if (!dependencies_.pipeline.isSnapshotCurrent("after item enumeration", pass.baseline)) co_return false;
    // Must be read before the next line adds this reading; otherwise each of its windows would
    // count as seen before.
    pass.windowIDsSeenBefore = recentItemWindowIDs();
    pass.recentWindowIDs = recordItemWindowIDCycle(pass.items);
    pass.appliedSourcePIDSeeds = pass.snapshot.appliedSourcePIDSeeds;
    if (pass.options.resolveSourcePID) dependencies_.identities.restoreSourcePIDBaselines(pass);
    dependencies_.identities.markPreviouslyCachedItemsKnown(pass);
    // A pass cancelled here has already added its windows to the recent cycles.
    if (isCachePassCancelled("cacheItemsRegardless: cancelled after getMenuBarItems")) co_return false;
    // An empty list can get this far when the cache had nothing to keep either. It is logged as an
    // error, but the pass goes on.
    if (pass.items.empty()) {
        log_.error("cacheItemsRegardless: getMenuBarItems returned ZERO items even after retry; this is the root "
                   "cause of 'Loading menu bar items' being stuck");
    }
    recordPassWindowIDs(pass);
    co_return true;
}

// The caller's windows, else the reading's from its last item to its first, without clones and dropped own windows.
void CachePass::recordPassWindowIDs(CachePassState& pass) {
    const std::vector<WindowID> windowIDs = pass.currentItemWindowIDs.value_or(reversedWindowIDs(pass.items));
    for (const WindowID windowID : windowIDs) {
        const bool isLeftOut =
            pass.cloneWindowIDs.contains(windowID) || pass.droppedControlItemWindowIDs.contains(windowID);
        // The filter matters for the caller's list, which was made apart from `pass.items` and can
        // still name windows dropped from it.
        if (!isLeftOut) pass.passWindowIDs.push_back(windowID);
    }
}

// The reader gets the windows and the move engine the tags still in use, both as sets, so
// duplicates collapse.
void CachePass::pruneCaches(std::span<const WindowID> windowIDs, std::span<const MenuBarItem> items) {
    dependencies_.reader.namespaceUUIDs().prune(std::unordered_set<WindowID>(windowIDs.begin(), windowIDs.end()));
    std::unordered_set<MenuBarItemTag> tags;
    for (const MenuBarItem& item : items) tags.insert(item.tag);
    dependencies_.moves.pruneOperationTimeouts(tags);
}

// Shared by the first reading and the retry, so both ask with the same options.
Task<MenuBarItem::EnumerationSnapshot> CachePass::readMenuBarItems(const CachePassState& pass) const {
    auto reading = dependencies_.reader.getMenuBarItems(std::nullopt, MenuBarWindowListOption::activeSpace,
                                                        pass.options.resolveSourcePID);
    co_return co_await std::move(reading);
}

// Returns false when the manager has gone or when a second empty reading meets a filled cache.
Task<bool> CachePass::retryEmptyReading(CachePassState& pass) {
    log_.warning("cacheItemsRegardless: getMenuBarItems returned ZERO items, retrying in 250ms...");
    auto pausing = sleepUnlessCancelled(kEmptyReadingRetryDelay);
    // The outcome of the pause is not examined here; `enumerateItems` tests for cancellation
    // later.
    co_await std::move(pausing);
    if (pass.isManagerGone()) co_return false;
    auto reading = readMenuBarItems(pass);
    // Replaces the whole snapshot, so the seeds used later belong to the second reading.
    pass.snapshot = co_await std::move(reading);
    if (pass.isManagerGone()) co_return false;
    const std::size_t cachedCount = dependencies_.itemCache.get().managedItems().size();
    // With an empty cache there is no better list to keep, so an empty second reading is accepted.
    if (pass.snapshot.items.empty() && cachedCount > 0) {
        log_.warning(
            "cacheItemsRegardless: getMenuBarItems returned ZERO items twice, keeping last-known-good cache of " +
            std::to_string(cachedCount) + " item(s)");
        co_return false;
    }
    co_return true;
}

void CachePass::dropCloneItems(CachePassState& pass) const {
    std::vector<MenuBarItem> clones;
    // The predicate also records what it removes. It runs once per item, and the copy is taken
    // before the item is erased.
    std::erase_if(pass.items, [&](const MenuBarItem& item) {
        if (item.tag.title != MenuBarItemTag::systemCloneTitle) return false;
        clones.push_back(item);
        pass.cloneWindowIDs.insert(item.windowID);
        return true;
    });
    if (clones.empty()) return;
    // The number counts distinct window IDs, while the list names every dropped item.
    log_.debug("cacheItemsRegardless: dropping " + std::to_string(pass.cloneWindowIDs.size()) +
               " system clone window(s): " + quotedList(tagDescriptions(clones)));
}

bool CachePass::isImplausibleReading(const CachePassState& pass) const {
    const std::size_t cachedCount = dependencies_.itemCache.get().managedItems().size();
    // With nothing cached the titles are not checked, since refusing the reading would leave no
    // items at all.
    if (cachedCount == 0 || !LayoutSolver::titlesLookLikeOwners(namespaceTitlePairs(pass.items))) return false;
    log_.warning("cacheItemsRegardless: reading titles items after their own owners (" +
                 std::to_string(pass.items.size()) + " item(s)); keeping last-known-good cache of " +
                 std::to_string(cachedCount) + " item(s)");
    return true;
}

// Returns the recent windows with this reading included. An empty reading also adds a cycle and so
// pushes an older one out.
std::set<WindowID> CachePass::recordItemWindowIDCycle(std::span<const MenuBarItem> items) {
    requireMainActor();
    std::set<WindowID> cycle;
    for (const MenuBarItem& item : items) cycle.insert(item.windowID);
    recentItemWindowIDCycles_.modify([&](std::deque<std::set<WindowID>>& cycles) {
        // The set is moved in, so this function can do its work just once. After an eleventh cycle
        // the first is dropped, so a window last seen in the first is no longer recent.
        cycles.push_back(std::move(cycle));
        while (cycles.size() > kRecentItemWindowIDCycles) cycles.pop_front();
    });
    return recentItemWindowIDs();
}

const ObservedProperty<std::deque<std::set<WindowID>>>& CachePass::recentItemWindowIDCycles() const {
    requireMainActor();
    return recentItemWindowIDCycles_;
}

// Merges the kept cycles; a window seen in several of them appears once.
std::set<WindowID> CachePass::recentItemWindowIDs() const {
    std::set<WindowID> recent;
    for (const auto& kept : recentItemWindowIDCycles_.get()) recent.insert(kept.begin(), kept.end());
    return recent;
}

}  // namespace vell
