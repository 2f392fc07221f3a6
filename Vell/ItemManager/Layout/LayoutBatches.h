#pragma once

#include "Platform/Concurrency/Clock.h"
#include "Shared/Diagnostics/DiagLog.h"
#include "Vell/ItemManager/Layout/LayoutBatchLease.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

namespace vell {

class MoveCircuitBreaker;

// The automatic layout batches: one of them moves items at a time, under a lease it takes before its first move,
// checks between moves (stopping quietly once it is no longer current) and releases at its end; and how the bulk
// applies ended, which the circuit breaker and the saved order hear of. Owned by the item manager. Main thread
// only.
class LayoutBatches {
public:
    // What the batches take from their owner, all of which outlive them.
    struct Dependencies {
        MoveCircuitBreaker& circuitBreaker;
        DiagLog log;
        // Cancels a scheduled profile re-sort, which an explicit profile apply makes needless.
        std::function<void()> cancelProfileResort;
        // Where the count of grants and revocations starts.
        std::uint64_t generation = 0;
    };

    explicit LayoutBatches(Dependencies dependencies);
    LayoutBatches(const LayoutBatches&) = delete;
    LayoutBatches& operator=(const LayoutBatches&) = delete;

    // A new lease of `kind`, superseding the active one, unless the active one is of a higher kind (then none,
    // with a DEBUG line). An explicit profile apply also cancels a scheduled profile resort.
    std::optional<LayoutBatchLease> acquireLease(LayoutBatchKind kind);
    // Whether that lease is the active one and no grant or revocation came after it.
    bool isLeaseCurrent(std::uint64_t generation, LayoutBatchKind kind) const;
    // Ends the active lease when it is of `kind`.
    void revokeLease(LayoutBatchKind kind);
    // A holder's release at the end of its batch: clears the active lease only while `lease` is still current,
    // so a superseded holder never clears a newer one; the generation stays.
    void releaseLease(const LayoutBatchLease& lease);
    const std::optional<LayoutBatchLease>& activeLease() const;
    // Counts every grant and revocation, wrapping at the end of its range.
    std::uint64_t generation() const;

    // How a bulk layout change ended: `unenactedMoveCount` planned moves left undone, counted as completed or
    // not. Moves left undone mark the arrangement as half done and lengthen the circuit breaker's streak.
    void recordBulkApplyOutcome(std::int64_t unenactedMoveCount, bool completed);
    // Whether the circuit breaker lets an automatic layout operation go ahead; when not, one line under
    // `context`, at DEBUG or WARNING.
    bool areAutomaticMovesAllowed(std::string_view context, bool logAtDebug) const;
    // When the last bulk apply was seen to leave planned moves undone; none once one finished them all.
    const std::optional<ContinuousInstant>& unfinishedMoveBatchObservedAt() const;
    // How many bulk applies completed, and the undone moves of the last of them.
    std::int64_t bulkApplyCompletionGeneration() const;
    const std::optional<std::int64_t>& lastCompletedBulkApplyUnenactedMoveCount() const;

private:
    void advanceGeneration();

    MoveCircuitBreaker& circuitBreaker_;
    const DiagLog log_;
    const std::function<void()> cancelProfileResort_;

    std::uint64_t generation_ = 0;
    std::optional<LayoutBatchLease> activeLease_;
    std::optional<ContinuousInstant> unfinishedMoveBatchObservedAt_;
    std::int64_t bulkApplyCompletionGeneration_ = 0;
    std::optional<std::int64_t> lastCompletedBulkApplyUnenactedMoveCount_;
};

}  // namespace vell
