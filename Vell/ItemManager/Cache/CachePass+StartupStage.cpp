#include "Vell/ItemManager/Cache/CachePass.h"

#include "Vell/ItemManager/Cache/CachePassState.h"
#include "Vell/ItemManager/Cache/CachePipeline.h"

namespace vell {

Task<void> CachePass::runStartupStage(CachePassState& pass) {
    if (!dependencies_.pipeline.isSnapshotCurrent("after startup cache publish", pass.baseline)) co_return;
    const bool movesItems = !pass.options.suppressAutomaticMoves;
    if (movesItems && dependencies_.activeProfileLayout.get()) {
        // What is in the bar at start-up already stands where the profile was last left; only later arrivals are
        // sorted.
        dependencies_.profileSortedItemIdentifiers.modify([&](std::set<std::string>& sorted) {
            for (const MenuBarItem& item : pass.items) {
                if (!item.tag.isControlItem()) sorted.insert(item.tag.tagIdentifier());
            }
        });
    }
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
