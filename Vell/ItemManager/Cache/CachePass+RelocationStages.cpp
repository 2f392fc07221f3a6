/*
 * Runs the pass stages that may move items over the reading already held in `pass`, one after
 * another, and answers whether the pass may go on to publish. Each stage is awaited, its result
 * decides whether the pass hands over to a recache, and a snapshot check then catches a move
 * stamped meanwhile by something else. `pass.controlItems` is dereferenced unchecked, so the
 * divider lookup has to succeed first.
 */
#include "Vell/ItemManager/Cache/CachePass.h"

#include "Vell/ItemManager/Cache/CachePassState.h"
#include "Vell/ItemManager/Cache/CachePipeline.h"
#include "Vell/ItemManager/ControlItems/ControlItemMaintenance.h"
#include "Vell/ItemManager/Layout/NewLeftmostItemRelocator.h"
#include "Vell/ItemManager/Layout/PendingRelocator.h"
#include "Vell/ItemManager/Layout/ProfileApplyState.h"

namespace vell {

Task<bool> CachePass::runRelocationStages(CachePassState& pass) {
    const bool movesItems = !pass.options.suppressAutomaticMoves;
    if (movesItems) {
        // The preflight carries `pass.baseline`, not the time of this call, so a move stamped at
        // any point since the pass began makes it answer false.
        auto ordering = dependencies_.maintenance.enforceControlItemOrder(
            *pass.controlItems, snapshotPreflight("control-item order move preflight", pass.baseline));
        const MoveResult orderResult = moveResult(co_await std::move(ordering));
        // A true answer means the reading no longer describes the bar: the waiter's token has gone
        // to the recache with the options, and carrying on would relocate items from outdated
        // positions.
        if (handsOverToAuthoritativeRecache(
                pass, orderResult, "Control-item reorder attempt reached moveGate; scheduling authoritative recache")) {
            co_return false;
        }
    }
    if (isCachePassCancelled("cacheItemsRegardless: cancelled before relocateNewLeftmostItems")) co_return false;
    // Nothing has run since the divider discovery's snapshot check, so the stage checks would all answer true.
    if (!movesItems) co_return true;
    CachePipeline& pipeline = dependencies_.pipeline;
    if (!pipeline.isSnapshotCurrent("after control-item order enforcement", pass.baseline)) co_return false;
    // Nothing suspends between the snapshot check above and this call, so the marks are made from
    // a reading that no stamped move has outdated, and they are in place before either relocation
    // runs.
    dependencies_.profileState.markRelaunchedProfileItemsUnsorted(pass.items, pass.previousItemWindowIDs,
                                                                  *pass.controlItems);

    auto relocatingNew = dependencies_.leftmostRelocator.relocateNewLeftmostItems(
        pass.items, *pass.controlItems, pass.previousItemWindowIDs, pass.windowIDsSeenBefore,
        snapshotPreflight("new-item relocation move preflight", pass.baseline));
    const MoveResult newItemResult = moveResult(co_await std::move(relocatingNew));
    if (handsOverToAuthoritativeRecache(
            pass, newItemResult, "New-leftmost relocation attempt reached moveGate; scheduling authoritative recache")) {
        co_return false;
    }
    if (!pipeline.isSnapshotCurrent("after new-item relocation check", pass.baseline)) co_return false;

    auto relocatingPending = dependencies_.pendingRelocator.relocatePendingItems(
        pass.items, *pass.controlItems, snapshotPreflight("pending-item relocation move preflight", pass.baseline));
    const MoveResult pendingItemResult = moveResult(co_await std::move(relocatingPending));
    if (handsOverToAuthoritativeRecache(
            pass, pendingItemResult,
            "Pending-item relocation attempt reached moveGate; scheduling authoritative recache")) {
        co_return false;
    }
    // A move stamped while the pending relocation was awaited gives false here, and `runCachePass`
    // then ends without publishing.
    co_return pipeline.isSnapshotCurrent("after pending-item relocation check", pass.baseline);
}

}  // namespace vell
