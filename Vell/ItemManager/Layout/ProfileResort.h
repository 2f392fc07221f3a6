#pragma once

#include "Platform/Concurrency/Task.h"
#include "Platform/Concurrency/TaskHandle.h"
#include "Shared/Diagnostics/DiagLog.h"
#include "Vell/ItemManager/Layout/LayoutBatchLease.h"
#include "Vell/ItemManager/Layout/ProfileLayoutSpec.h"

#include <functional>
#include <optional>

namespace vell {

class LayoutBatches;

// The re-sort of the active profile for items that arrived after its layout was applied: one at a time, under a
// `profileResort` lease, a moment after the last arrival so that one apply takes a burst of them. Owned by the
// item manager; the re-sort in flight is cancelled when it goes and then touches nothing. Main thread only.
class ProfileResort {
public:
    // What the re-sort takes from its owner, all of which outlive it.
    struct Dependencies {
        LayoutBatches& batches;
        DiagLog log;
        // The active profile's layout; none without an active profile.
        std::function<std::optional<ProfileLayoutSpec>()> activeProfileLayout;
        // Whether the settling period after start-up runs, and whether the item order is being restored: the bar
        // is not rearranged meanwhile.
        std::function<bool()> isInStartupSettling;
        std::function<bool()> isRestoringItemOrder;
        // Applies `layout` again as an automatic apply of the profile, going on only while `isStillCurrent`.
        std::function<Task<void>(ProfileLayoutSpec layout, std::function<bool()> isStillCurrent)> reapply;
    };

    explicit ProfileResort(Dependencies dependencies);
    ProfileResort(const ProfileResort&) = delete;
    ProfileResort& operator=(const ProfileResort&) = delete;

    // Cancels the pending re-sort and, under a new `profileResort` lease (none: nothing more), starts one that
    // applies the active profile's layout again 0.5 s from now, as an automatic apply that goes on only while its
    // lease is current; returns at once.
    void schedule();
    // Whether a re-sort was scheduled and has not ended.
    bool isPending() const;
    // Drops the pending re-sort, cancelling it, and releases its lease while that is still current.
    void cancel();

private:
    Task<void> run(LayoutBatchLease lease);
    // What a re-sort holds, its task and its lease, released only while the lease is current; the generation
    // stays.
    void finish(const LayoutBatchLease& lease);

    LayoutBatches& batches_;
    const DiagLog log_;
    const std::function<std::optional<ProfileLayoutSpec>()> activeProfileLayout_;
    const std::function<bool()> isInStartupSettling_;
    const std::function<bool()> isRestoringItemOrder_;
    const std::function<Task<void>(ProfileLayoutSpec, std::function<bool()>)> reapply_;

    std::optional<LayoutBatchLease> lease_;
    // Last, so that it is cancelled before the rest goes.
    TaskHandle<void> task_;
};

}  // namespace vell
