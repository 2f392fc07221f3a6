/*
 * Runs the stages of a cache pass that may move items, in order: control items, new leftmost
 * items, pending items. The result says whether the pass may go on to use its reading. It is false
 * after a cancellation, a stale baseline or a move, because the positions in pass.items may then
 * no longer match the bar.
 */
#include "Vell/ItemManager/MenuBarItemManager.h"

#include "Vell/ItemManager/Cache/CachePassState.h"
#include "Vell/ItemManager/Cache/CachePipeline.h"

namespace vell {

Task<bool> MenuBarItemManager::runRelocationStages(CachePassState& pass) {
    const bool movesItems = !pass.options.suppressAutomaticMoves;
    if (movesItems) {
        auto ordering = didMoveControlItems(pass);
        const bool moved = co_await std::move(ordering);
        if (moved) co_return false;
    }
    // Cancellation is checked before the early return below, so it also stops a pass that moves
    // nothing.
    if (isCachePassCancelled("cacheItemsRegardless: cancelled before relocateNewLeftmostItems")) co_return false;
    // Nothing has run since the divider discovery's snapshot check, so the stage checks would all answer true.
    if (!movesItems) co_return true;
    if (!cache_->isSnapshotCurrent("after control-item order enforcement", pass.baseline)) co_return false;
    markRelaunchedProfileItemsUnsorted(pass);

    auto relocatingNew =
        relocateNewLeftmostItems(pass.items, *pass.controlItems, pass.previousItemWindowIDs, pass.windowIDsSeenBefore,
                                 snapshotPreflight("new-item relocation move preflight", pass.baseline));
    const MoveResult newItemResult = moveResult(co_await std::move(relocatingNew));
    // Even an interrupted attempt ends the pass here, so the pending items are not placed from
    // positions read before it.
    if (handsOverToAuthoritativeRecache(
            pass, newItemResult, "New-leftmost relocation attempt reached moveGate; scheduling authoritative recache")) {
        co_return false;
    }
    if (!cache_->isSnapshotCurrent("after new-item relocation check", pass.baseline)) co_return false;

    auto relocatingPending = relocatePendingItems(
        pass.items, *pass.controlItems, snapshotPreflight("pending-item relocation move preflight", pass.baseline));
    const MoveResult pendingItemResult = moveResult(co_await std::move(relocatingPending));
    if (handsOverToAuthoritativeRecache(
            pass, pendingItemResult,
            "Pending-item relocation attempt reached moveGate; scheduling authoritative recache")) {
        co_return false;
    }
    // No move was made, yet the awaits gave other work time to run, so the baseline has the last
    // word.
    co_return cache_->isSnapshotCurrent("after pending-item relocation check", pass.baseline);
}

}  // namespace vell
