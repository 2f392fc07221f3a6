#include "Vell/ItemManager/Cache/CachePass.h"

#include "Platform/Concurrency/MainActor.h"
#include "Platform/Concurrency/Sleep.h"
#include "Platform/Concurrency/TaskContext.h"
#include "Shared/WindowServer/Bridging.h"
#include "Shared/WindowServer/WindowInfo.h"
#include "Vell/ItemManager/Cache/CacheAttempt.h"
#include "Vell/ItemManager/Cache/CachePipeline.h"
#include "Vell/Items/MenuBarItemReader.h"
#include "Vell/Items/PellisConnection.h"

#include <algorithm>
#include <chrono>
#include <unordered_set>

namespace vell {

namespace {

constexpr std::string_view kControlItemTitlePrefix = "Vell.ControlItem.";
constexpr Duration kLayoutEditorRetryInterval = std::chrono::milliseconds(300);

// Without a source process, not a divider, and its window among `presentWindowIDs`.
bool isUnresolvedCachedItem(const MenuBarItem& item, const std::unordered_set<WindowID>& presentWindowIDs) {
    return !item.sourcePID && !item.tag.isControlItem() && presentWindowIDs.contains(item.windowID);
}

}  // namespace

Task<void> CachePass::cacheItemsIfNeeded() {
    requireMainActor();
    const std::vector<WindowID> current = currentItemWindowIDs();
    const std::vector<WindowID>& cached = dependencies_.memory.cachedItemWindowIDs;
    if (current.empty() && !cached.empty()) {
        log_.debug("cacheItemsIfNeeded: ignoring empty window ID reading against " + std::to_string(cached.size()) +
                   " cached, likely a Space switch");
        co_return;
    }
    // A reading held back while a divider was on its way recorded its windows all the same: the list alone would
    // never ask for the pass that publishes the bar as it ended up.
    if (current == cached && !dependencies_.pipeline.isReadingHeldBack()) {
        co_await recacheIfSourcePIDsResolvable(current);
        co_return;
    }
    if (dependencies_.pipeline.controlItemLookupHealth().isInLookupBackoff()) co_return;
    if (current == cached) {
        log_.debug("cacheItemsIfNeeded: the last reading was held back mid expand/collapse, triggering recache");
    } else {
        log_.debug("cacheItemsIfNeeded: window IDs changed (" + std::to_string(cached.size()) + " cached vs " +
                   std::to_string(current.size()) + " current), triggering recache");
    }
    co_await cacheItemsRegardless(current, CacheOptions{.resolveSourcePID = true}, std::nullopt, nullptr);
}

// The window list is as the last pass left it, but an item cached without its source process may now be resolved,
// say once its owner finished launching. The service's answers only decide; the pass resolves the items itself.
Task<void> CachePass::recacheIfSourcePIDsResolvable(std::vector<WindowID> windowIDs) {
    const std::unordered_set<WindowID> present(windowIDs.begin(), windowIDs.end());
    std::vector<WindowID> candidates;
    for (const MenuBarItem& item : dependencies_.itemCache.get().managedItems()) {
        if (isUnresolvedCachedItem(item, present)) candidates.push_back(item.windowID);
    }
    if (candidates.empty()) co_return;
    std::vector<WindowInfo> windows = WindowInfo::createWindows(dependencies_.reader.bridging(), candidates);
    std::erase_if(windows, [](const WindowInfo& window) {
        return window.title && window.title->starts_with(kControlItemTitlePrefix);
    });
    if (windows.empty()) co_return;
    const std::size_t asked = windows.size();
    auto asking = dependencies_.reader.itemService().sourcePIDs(std::move(windows));
    auto answer = co_await std::move(asking);
    const auto answers = Pellis::entriesForWindows(std::move(answer), asked);
    if (!answers) co_return;
    const auto resolved = std::ranges::count_if(*answers, [](const auto& answer) { return answer.has_value(); });
    if (resolved == 0) co_return;
    log_.info("cacheItemsIfNeeded: " + std::to_string(resolved) + " of " + std::to_string(asked) +
              " item(s) cached without a source process can now be resolved; recaching to give them their real "
              "identity");
    co_await cacheItemsRegardless(std::move(windowIDs), CacheOptions{.resolveSourcePID = true}, std::nullopt, nullptr);
}

Task<bool> CachePass::refreshLayoutEditorCache(Duration timeout, bool forcePersistSavedOrder) {
    requireMainActor();
    const ContinuousInstant deadline = ContinuousClock::now() + timeout;
    if (isTaskCancelled()) co_return false;
    // Passes that only look: a pass run after the editor's own move can still complete the cycle.
    const CacheOptions options{.skipRecentMoveCheck = true,
                               .reuseCachedIdentities = true,
                               .skipSavedLayoutApply = true,
                               .suppressAutomaticMoves = true,
                               .forcePersistSavedOrder = forcePersistSavedOrder};
    while (true) {
        auto attempt = std::make_shared<CacheAttempt>();
        co_await cacheItemsRegardless(std::nullopt, options, std::nullopt, attempt);
        if (attempt->didCompleteCycle) co_return true;
        if (ContinuousClock::now() >= deadline) break;
        try {
            co_await sleep(kLayoutEditorRetryInterval);
        } catch (const CancellationError&) {
            co_return false;
        }
        if (isTaskCancelled()) co_return false;
    }
    log_.error("Layout editor cache refresh timed out before an authoritative cycle completed");
    co_return false;
}

}  // namespace vell
