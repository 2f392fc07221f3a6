#include "Vell/ItemManager/Cache/CachePass.h"

#include "Vell/ItemManager/Cache/CachePassState.h"
#include "Vell/ItemManager/Cache/CachePipeline.h"
#include "Vell/ItemManager/Layout/ProfileApplyState.h"

namespace vell {

Task<void> CachePass::runStartupStage(CachePassState& pass) {
    if (!dependencies_.pipeline.isSnapshotCurrent("after startup cache publish", pass.baseline)) co_return;
    const bool movesItems = !pass.options.suppressAutomaticMoves;
    // What is in the bar at start-up already stands where the profile was last left; only later arrivals are
    // sorted.
    if (movesItems) dependencies_.profileState.markProfileItemsSorted(pass.items);
    bool dispatched = false;
    if (movesItems && !pass.options.skipSavedLayoutApply && !didAttemptEarlySavedLayoutApply_) {
        auto applying = applySavedLayoutForPass(pass, true, true, "early saved-layout apply preflight");
        dispatched = co_await std::move(applying);
    }
    if (!dispatched) {
        log_.debug("cacheItemsRegardless: startup settling active, skipping restore");
        co_return;
    }
    didAttemptEarlySavedLayoutApply_ = true;
    log_.debug("cacheItemsRegardless: early saved-layout apply dispatched during settling");
}

}  // namespace vell
