/*
 * Fills the item cache at the start by repeating quick passes until one leaves a display in the
 * cache, then asks for the full pass. The work is one task on the main run loop, kept in
 * `initialReading_` so that others can wait for its end. The passes run one after another. Finding
 * the dividers and using up the attempts both end in the same summary line; a cancelled run leaves
 * without it.
 */
#include "Vell/ItemManager/Cache/CacheTriggers.h"

#include "Platform/Concurrency/CancellationError.h"
#include "Platform/Concurrency/MainActor.h"
#include "Platform/Concurrency/RunLoop.h"
#include "Platform/Concurrency/Sleep.h"
#include "Platform/Concurrency/TaskContext.h"

#include <chrono>
#include <optional>
#include <string>

namespace vell {

namespace {

constexpr int kMaxFastAttempts = 10;
constexpr Duration kFastAttemptInterval = std::chrono::milliseconds(100);

// The first reading as it stood when asked for, held by the awaiting task from then on: that task may start after
// the triggers are gone.
Task<void> awaitReading(std::optional<TaskHandle<void>::ValueAwaiter> reading) {
    if (reading) co_await *reading;
}

}  // namespace

void CacheTriggers::startInitialReading() {
    requireMainActor();
    initialReading_ = startTask(RunLoop::main(), runInitialReading());
}

Task<void> CacheTriggers::initialReadingEnded() const {
    requireMainActor();
    // `initialReading_` is read during this call, not when the returned task first runs; a null
    // handle gives no awaiter.
    return awaitReading(initialReading_ ? std::optional(initialReading_.value()) : std::nullopt);
}

Task<void> CacheTriggers::runInitialReading() {
    if (isTaskCancelled()) co_return;
    log_.debug("performSetup: initial cacheItemsRegardless started (fast path without sourcePID resolution)");
    for (int attempt = 1;; ++attempt) {
        if (isTaskCancelled()) co_return;
        co_await cacheItems_(CacheOptions{});
        // Success is judged by the display alone; the sections may still be empty.
        if (itemCache_.get().displayID) {
            if (attempt > 1) log_.debug("performSetup: fast initial cache succeeded on retry " + std::to_string(attempt));
            startFullPass_();
            break;
        }
        log_.debug("performSetup: fast initial cache missing control items on attempt " + std::to_string(attempt) +
                   ", retrying shortly");
        try {
            co_await sleep(kFastAttemptInterval);
        } catch (const CancellationError&) {
            co_return;
        }
        // Tested after the wait, so the tenth miss also waits 0.1 s: ten misses add 1 s to the
        // passes' own time, and no full pass is asked for.
        if (attempt == kMaxFastAttempts) break;
    }
    logInitialCacheComplete();
}

void CacheTriggers::logInitialCacheComplete() const {
    const ItemCache& cache = itemCache_.get();
    log_.debug("performSetup: initial cache complete, items in cache: visible=" +
               std::to_string(cache.items(MenuBarSectionName::visible).size()) +
               ", hidden=" + std::to_string(cache.items(MenuBarSectionName::hidden).size()) +
               ", alwaysHidden=" + std::to_string(cache.items(MenuBarSectionName::alwaysHidden).size()) +
               ", managedItems=" + std::to_string(cache.managedItems().size()));
}

}  // namespace vell
