#include "Vell/ItemManager/MenuBarItemManager.h"

#include "Platform/Concurrency/CancellationError.h"
#include "Platform/Concurrency/RunLoop.h"
#include "Platform/Concurrency/Sleep.h"

#include <chrono>

namespace vell {

namespace {

// Late items of a profile often come in a burst: the re-sort waits this long so that one apply takes them all.
constexpr Duration kProfileResortDelay = std::chrono::milliseconds(500);

}  // namespace

void MenuBarItemManager::scheduleProfileResort() {
    // Only cancelled here: the field keeps the old task until a new one replaces it.
    if (profileResortTask.get()) profileResortTask.modify([](TaskHandle<void>& task) { task.cancel(); });
    const std::optional<LayoutBatchLease> lease = acquireLayoutBatchLease(LayoutBatchKind::profileResort);
    if (!lease) return;
    profileResortTask.set(startTask(RunLoop::main(), profileResort(alive_, *this, *lease)));
}

Task<void> MenuBarItemManager::profileResort(std::weak_ptr<const bool> alive, MenuBarItemManager& manager,
                                             LayoutBatchLease lease) {
    bool slept = true;
    try {
        co_await sleep(kProfileResortDelay);
    } catch (const CancellationError&) {
        slept = false;
    }
    if (alive.expired()) co_return;
    const auto isCurrent = [&manager, alive, lease] {
        return !alive.expired() && manager.isLayoutBatchLeaseCurrent(lease.generation, lease.kind);
    };
    const auto& layout = manager.activeProfileLayout.get();
    if (slept && layout && isCurrent() && !manager.isInStartupSettling.get() && !manager.isRestoringItemOrder.get() &&
        manager.areAutomaticMovesAllowed("Profile re-sort", false)) {
        manager.log_.info("Profile re-sort: re-applying layout for late-arriving items");
        co_await manager.applyProfileLayout(*layout, ApplySource::profile, true, false, false, isCurrent);
        if (alive.expired()) co_return;
    }
    manager.finishProfileResort(lease);
}

void MenuBarItemManager::finishProfileResort(const LayoutBatchLease& lease) {
    // A newer batch owns the lease, and the task field belongs to whoever replaced this re-sort.
    if (!isLayoutBatchLeaseCurrent(lease.generation, lease.kind)) return;
    // Detached rather than dropped: the task calling this is usually the one in the field.
    if (profileResortTask.get()) profileResortTask.modify([](TaskHandle<void>& task) { task.detach(); });
    releaseLayoutBatchLease(lease);
}

}  // namespace vell
