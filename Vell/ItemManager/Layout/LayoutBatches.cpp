/*
 * Decides which layout batch may move items, and keeps the record of how bulk applies ended.
 * Taking or revoking a lease advances one shared generation count, and a holder proves its right
 * by presenting the generation and kind it was given. Releasing a lease leaves the count alone.
 * Outcomes of bulk applies go to the circuit breaker, whose state in turn answers whether
 * automatic moves may start.
 */
#include "Vell/ItemManager/Layout/LayoutBatches.h"

#include "Platform/Concurrency/MainActor.h"
#include "Vell/ItemManager/Moves/MoveCircuitBreaker.h"

#include <string>
#include <utility>

namespace vell {

LayoutBatches::LayoutBatches(Dependencies dependencies)
    : circuitBreaker_(dependencies.circuitBreaker),
      log_(std::move(dependencies.log)),
      cancelProfileResort_(std::move(dependencies.cancelProfileResort)),
      generation_(dependencies.generation) {}

std::optional<LayoutBatchLease> LayoutBatches::acquireLease(LayoutBatchKind kind) {
    requireMainActor();
    // Only a strictly lower kind is refused. With `profileResort` active, `savedRestore` gets
    // none, while another `profileResort` or an `explicitProfile` takes over.
    if (activeLease_ && kind < activeLease_->kind) {
        log_.debug("Layout batch " + std::string(caseName(kind)) + " deferred behind " +
                   std::string(caseName(activeLease_->kind)));
        return std::nullopt;
    }
    if (kind == LayoutBatchKind::explicitProfile) cancelProfileResort_();
    // Advancing first gives the new lease a number the previous holder does not have: from 4, the
    // lease gets 5, and a holder still presenting 4 fails `isLeaseCurrent` at its next check.
    advanceGeneration();
    activeLease_ = LayoutBatchLease{generation_, kind};
    return activeLease_;
}

bool LayoutBatches::isLeaseCurrent(std::uint64_t generation, LayoutBatchKind kind) const {
    requireMainActor();
    return activeLease_ && activeLease_->kind == kind && activeLease_->generation == generation &&
           generation_ == generation;
}

void LayoutBatches::revokeLease(LayoutBatchKind kind) {
    requireMainActor();
    if (!activeLease_ || activeLease_->kind != kind) return;
    // Unlike a release, a revocation takes the right from a batch that may still be running, so it
    // counts as a change of generation.
    advanceGeneration();
    activeLease_.reset();
}

void LayoutBatches::releaseLease(const LayoutBatchLease& lease) {
    requireMainActor();
    if (isLeaseCurrent(lease.generation, lease.kind)) activeLease_.reset();
}

const std::optional<LayoutBatchLease>& LayoutBatches::activeLease() const {
    requireMainActor();
    return activeLease_;
}

std::uint64_t LayoutBatches::generation() const {
    requireMainActor();
    return generation_;
}

// Unsigned, so the count wraps at the end of its range instead of failing.
void LayoutBatches::advanceGeneration() { ++generation_; }

void LayoutBatches::recordBulkApplyOutcome(std::int64_t unenactedMoveCount, bool completed) {
    requireMainActor();
    // Completion and undone moves are separate facts. An outcome of (3, true) raises the
    // completion count, stores 3 and still marks the arrangement as half done; (0, false) leaves
    // the completion count and the stored number alone but clears the mark.
    if (completed) {
        ++bulkApplyCompletionGeneration_;
        lastCompletedBulkApplyUnenactedMoveCount_ = unenactedMoveCount;
    }
    // The breaker must hear the outcome before the warning below reads its streak, or the line
    // would show the streak without this batch.
    circuitBreaker_.recordBulkApplyOutcome(unenactedMoveCount);
    if (unenactedMoveCount < 1) {
        unfinishedMoveBatchObservedAt_.reset();
        return;
    }
    unfinishedMoveBatchObservedAt_ = ContinuousClock::now();
    log_.warning("Profile layout: " + std::to_string(unenactedMoveCount) +
                 " planned move(s) left unenacted; withholding the current arrangement from the saved order "
                 "(streak: " +
                 std::to_string(circuitBreaker_.unfinishedBulkApplyStreak()) + ")");
}

bool LayoutBatches::areAutomaticMovesAllowed(std::string_view context, bool logAtDebug) const {
    requireMainActor();
    if (circuitBreaker_.allowsAutomaticMoves()) return true;
    std::string message = std::string(context) + ": skipping, automatic moves are paused (" +
                          circuitBreaker_.stateDescription() + ")";
    if (logAtDebug) {
        log_.debug(std::move(message));
    } else {
        log_.warning(std::move(message));
    }
    return false;
}

const std::optional<ContinuousInstant>& LayoutBatches::unfinishedMoveBatchObservedAt() const {
    requireMainActor();
    return unfinishedMoveBatchObservedAt_;
}

std::int64_t LayoutBatches::bulkApplyCompletionGeneration() const {
    requireMainActor();
    return bulkApplyCompletionGeneration_;
}

const std::optional<std::int64_t>& LayoutBatches::lastCompletedBulkApplyUnenactedMoveCount() const {
    requireMainActor();
    return lastCompletedBulkApplyUnenactedMoveCount_;
}

}  // namespace vell
