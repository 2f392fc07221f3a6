#include "Vell/ItemManager/MenuBarItemManager.h"

#include "Platform/Concurrency/CancellationError.h"
#include "Platform/Concurrency/Observable.h"
#include "Platform/Concurrency/RunLoop.h"
#include "Platform/Concurrency/Sleep.h"
#include "Platform/Concurrency/TaskContext.h"
#include "Vell/Settings/AdvancedSettings.h"
#include "Vell/ItemManager/Layout/LayoutReset.h"

#include <chrono>

namespace vell {

namespace {

constexpr int kMaxFastAttempts = 10;
constexpr Duration kFastAttemptInterval = std::chrono::milliseconds(100);
constexpr Duration kSetupSettlingDuration = std::chrono::seconds(60);

std::string savedOrderLengths(const SectionOrder& order) {
    std::string text = "[";
    for (const auto& [key, identifiers] : order) {
        if (text.size() > 1) text += ", ";
        text += std::to_string(identifiers.size());
    }
    return text + "]";
}

}  // namespace

void MenuBarItemManager::start(const Collaborators& started) {
    log_.debug("performSetup: starting MenuBarItemManager setup");
    collaborators.set(std::make_shared<const Collaborators>(started));
    layoutReset_->finishInterruptedAlwaysHiddenSwitch();
    setAlwaysHiddenSectionEnabledQuery(
        [&advanced = advanced_] { return advanced.enableAlwaysHiddenSection.get(); });
    layout_->loadKnownItemIdentifiers();
    layout_->loadPinnedBundleIDs();
    layout_->loadPendingRelocations();
    layout_->loadSavedSectionOrder();
    layout_->loadNewItemsPlacement();
    log_.debug("performSetup: loaded " + std::to_string(knownItemIdentifiers.get().size()) + " known identifiers, " +
               std::to_string(pinnedHiddenBundleIDs.get().size()) + " pinned hidden, " +
               std::to_string(pinnedAlwaysHiddenBundleIDs.get().size()) + " pinned always-hidden, " +
               savedOrderLengths(savedSectionOrder.get()) + " saved order entries");
    // With no item known (a first launch, or the record lost), whatever sits leftmost is taken as it is.
    suppressNextNewLeftmostItemRelocation.set(knownItemIdentifiers.get().empty());
    installObservers(started);
    initialCacheTask.set(TaskHandle<void>());
    log_.debug("performSetup: scheduling initial cacheItemsRegardless off the startup critical path");
    initialCacheTask.set(startTask(RunLoop::main(), runInitialReading(alive_)));
    startSettling("performSetup", {}, kSetupSettlingDuration);
    log_.debug("performSetup: MenuBarItemManager setup complete");
}

bool MenuBarItemManager::isDraggingMenuBarItem() const {
    return started() && started()->isDraggingMenuBarItem.get();
}

Task<void> MenuBarItemManager::runInitialReading(std::weak_ptr<const bool> alive) {
    if (alive.expired()) co_return;
    log_.debug("performSetup: initial cacheItemsRegardless started (fast path without sourcePID resolution)");
    for (int attempt = 1;; ++attempt) {
        if (isTaskCancelled()) co_return;
        co_await cacheItemsRegardless();
        if (itemCache.get().displayID) {
            if (attempt > 1) log_.debug("performSetup: fast initial cache succeeded on retry " + std::to_string(attempt));
            startFullPass();
            break;
        }
        log_.debug("performSetup: fast initial cache missing control items on attempt " + std::to_string(attempt) +
                   ", retrying shortly");
        try {
            co_await sleep(kFastAttemptInterval);
        } catch (const CancellationError&) {
            co_return;
        }
        if (attempt == kMaxFastAttempts) break;
    }
    logInitialCacheComplete();
}

void MenuBarItemManager::logInitialCacheComplete() const {
    const ItemCache& cache = itemCache.get();
    log_.debug("performSetup: initial cache complete, items in cache: visible=" +
               std::to_string(cache.items(MenuBarSectionName::visible).size()) +
               ", hidden=" + std::to_string(cache.items(MenuBarSectionName::hidden).size()) +
               ", alwaysHidden=" + std::to_string(cache.items(MenuBarSectionName::alwaysHidden).size()) +
               ", managedItems=" + std::to_string(cache.managedItems().size()));
}

}  // namespace vell
