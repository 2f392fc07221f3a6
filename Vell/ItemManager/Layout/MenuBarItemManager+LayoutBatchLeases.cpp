/*
 * Grants one layout batch at a time the lease to act, known by its kind and a generation count.
 * Acquiring and revoking both advance the count, so a holder that checks its lease again learns
 * that it has been overtaken.
 */
#include "Vell/ItemManager/MenuBarItemManager.h"

namespace vell {

std::optional<LayoutBatchLease> MenuBarItemManager::acquireLayoutBatchLease(LayoutBatchKind kind) {
    // An equal kind passes, so a later batch replaces a running one of its own kind; just a lower
    // kind has to wait.
    if (const auto& active = activeLayoutBatchLease.get(); active && kind < active->kind) {
        log_.debug("Layout batch " + std::string(caseName(kind)) + " deferred behind " +
                   std::string(caseName(active->kind)));
        return std::nullopt;
    }
    if (kind == LayoutBatchKind::explicitProfile) profileResortTask.set(TaskHandle<void>());
    advanceLayoutBatchGeneration();
    const LayoutBatchLease lease{layoutBatchGeneration.get(), kind};
    activeLayoutBatchLease.set(lease);
    return lease;
}

bool MenuBarItemManager::isLayoutBatchLeaseCurrent(std::uint64_t generation, LayoutBatchKind kind) const {
    const auto& active = activeLayoutBatchLease.get();
    return active && active->kind == kind && active->generation == generation &&
           layoutBatchGeneration.get() == generation;
}

void MenuBarItemManager::revokeLayoutBatchLease(LayoutBatchKind kind) {
    const auto& active = activeLayoutBatchLease.get();
    if (!active || active->kind != kind) return;
    advanceLayoutBatchGeneration();
    activeLayoutBatchLease.set(std::nullopt);
}

void MenuBarItemManager::releaseLayoutBatchLease(const LayoutBatchLease& lease) {
    // A late release cannot clear a successor: once lease 5 has replaced lease 4, releasing 4
    // changes nothing.
    if (isLayoutBatchLeaseCurrent(lease.generation, lease.kind)) activeLayoutBatchLease.set(std::nullopt);
}

// Unsigned, so the count wraps at the end of its range instead of failing.
void MenuBarItemManager::advanceLayoutBatchGeneration() {
    layoutBatchGeneration.modify([](std::uint64_t& generation) { ++generation; });
}

}  // namespace vell
