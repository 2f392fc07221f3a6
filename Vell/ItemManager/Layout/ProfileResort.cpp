#include "Vell/ItemManager/Layout/ProfileResort.h"

#include "Platform/Concurrency/CancellationError.h"
#include "Platform/Concurrency/MainActor.h"
#include "Platform/Concurrency/RunLoop.h"
#include "Platform/Concurrency/Sleep.h"
#include "Platform/Concurrency/TaskContext.h"
#include "Vell/ItemManager/Layout/LayoutBatches.h"

#include <chrono>
#include <utility>

namespace vell {

namespace {

// Late items of a profile often come in a burst: the re-sort waits this long so that one apply takes them all.
constexpr Duration kProfileResortDelay = std::chrono::milliseconds(500);

}  // namespace

ProfileResort::ProfileResort(Dependencies dependencies)
    : batches_(dependencies.batches),
      log_(std::move(dependencies.log)),
      activeProfileLayout_(std::move(dependencies.activeProfileLayout)),
      isInStartupSettling_(std::move(dependencies.isInStartupSettling)),
      isRestoringItemOrder_(std::move(dependencies.isRestoringItemOrder)),
      reapply_(std::move(dependencies.reapply)) {}

void ProfileResort::schedule() {
    requireMainActor();
    // Only cancelled here: the handle stays until a new one replaces it. The new lease supersedes the old one.
    task_.cancel();
    const std::optional<LayoutBatchLease> lease = batches_.acquireLease(LayoutBatchKind::profileResort);
    if (!lease) return;
    lease_ = lease;
    task_ = startTask(RunLoop::main(), run(*lease));
}

bool ProfileResort::isPending() const {
    requireMainActor();
    return static_cast<bool>(task_);
}

void ProfileResort::cancel() {
    requireMainActor();
    if (!task_) return;
    task_ = TaskHandle<void>();
    // The cancelled task touches nothing, so its lease goes here.
    if (lease_) finish(*lease_);
}

// Cancelled, by its owner or as its owner goes, it returns without touching anything.
Task<void> ProfileResort::run(LayoutBatchLease lease) {
    try {
        co_await sleep(kProfileResortDelay);
    } catch (const CancellationError&) {
        co_return;
    }
    const auto isCurrent = [this, lease] {
        return !isTaskCancelled() && batches_.isLeaseCurrent(lease.generation, lease.kind);
    };
    const std::optional<ProfileLayoutSpec> layout = activeProfileLayout_();
    if (layout && isCurrent() && !isInStartupSettling_() && !isRestoringItemOrder_() &&
        batches_.areAutomaticMovesAllowed("Profile re-sort", false)) {
        log_.info("Profile re-sort: re-applying layout for late-arriving items");
        co_await reapply_(*layout, isCurrent);
        if (isTaskCancelled()) co_return;
    }
    finish(lease);
}

void ProfileResort::finish(const LayoutBatchLease& lease) {
    // A newer batch owns the lease, and the task handle belongs to whoever replaced this re-sort.
    if (!batches_.isLeaseCurrent(lease.generation, lease.kind)) return;
    // Detached rather than dropped: the task calling this is usually the one held.
    task_.detach();
    batches_.releaseLease(lease);
}

}  // namespace vell
