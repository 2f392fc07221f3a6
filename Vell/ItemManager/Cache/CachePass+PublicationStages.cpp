/*
 * Takes a finished reading through the stages that follow it: apply the saved layout, publish the
 * cache, then rebalance items that overflow at the notch. During startup settling it publishes
 * first and leaves the rest to the startup stage. Stages that may move items are awaited, so the
 * snapshot is checked again between steps and an outdated pass stops. The pass's control items
 * must be set before any of this runs, as they are dereferenced without a test.
 */
#include "Vell/ItemManager/Cache/CachePass.h"

#include "Vell/ItemManager/Cache/CachePassStages.h"
#include "Vell/ItemManager/Cache/CachePassState.h"
#include "Vell/ItemManager/Cache/CachePipeline.h"
#include "Vell/ItemManager/Cache/ItemIdentityMemory.h"
#include "Vell/ItemManager/Layout/ProfileApplyState.h"
#include "Vell/ItemManager/Layout/SavedLayoutApplyRequest.h"

namespace vell {

Task<void> CachePass::runPublicationStages(CachePassState& pass) {
    if (dependencies_.isInStartupSettling()) {
        publish(pass, "startup cache publish");
        auto startup = runStartupStage(pass);
        co_await std::move(startup);
        co_return;
    }
    CachePipeline& pipeline = dependencies_.pipeline;
    const bool movesItems = !pass.options.suppressAutomaticMoves;
    if (movesItems && !pass.options.skipSavedLayoutApply) {
        auto applying = applySavedLayoutForPass(pass, pass.options.bypassSavedLayoutCooldown, false,
                                                "saved-layout apply preflight");
        // The apply's moves outdate the reading: a later pass publishes the new layout.
        const bool dispatched = co_await std::move(applying);
        if (dispatched) co_return;
        // The apply was awaited, and the bar may have changed meanwhile even though no move was
        // dispatched.
        if (!pipeline.isSnapshotCurrent("before cache publish", pass.baseline)) co_return;
    }
    publish(pass, "cache publish");
    // publish reports nothing back, so whether the reading still holds has to be asked again.
    if (!pipeline.isSnapshotCurrent("after cache publish", pass.baseline)) co_return;
    if (pass.options.resolveSourcePID) dependencies_.identities.refreshSourcePIDSeeds(pass);
    if (movesItems && dependencies_.profileState.activeProfileLayout() &&
        !dependencies_.profileState.activeProfileItemIdentifiers().empty()) {
        dependencies_.profileState.detectProfileResortArrivals(pass.items);
    }
    logCachePassFinished();
    // A pass with automatic moves suppressed ends here. This also stops a chain after an
    // interrupted rebalance: its recache carries that option and so cannot start another
    // rebalance.
    if (!pipeline.isSnapshotCurrent("before notch-overflow rebalance", pass.baseline) || !movesItems) co_return;
    auto rebalancing = dependencies_.stages.rebalanceNotchOverflow(
        pass.items, *pass.controlItems, snapshotPreflight("notch-overflow move preflight", pass.baseline));
    const MoveResult result = co_await std::move(rebalancing);
    // The cache just published stays in force until the recache publishes.
    handsOverToAuthoritativeRecache(pass, result,
                                    "Notch-overflow rebalance attempted item moves; scheduling authoritative recache");
}

// The label is moved into the check, which uncheckedCacheItems calls more than once under the same
// name.
void CachePass::publish(const CachePassState& pass, std::string label) {
    uncheckedCacheItems(pass.items, *pass.controlItems, pass.displayID, pass.options,
                        snapshotPreflight(std::move(label), pass.baseline));
}

// Sets the window IDs and display known from before beside this reading's items and display. The
// result is true when moves were dispatched, which tells the caller to give up this reading.
Task<bool> CachePass::applySavedLayoutForPass(const CachePassState& pass, bool bypassCooldown, bool isEarlyApply,
                                              std::string preflightLabel) {
    SavedLayoutApplyRequest request{
        .items = pass.items,
        .cachedItemWindowIDs = pass.previousItemWindowIDs,
        .itemCacheDisplayID = dependencies_.itemCache.get().displayID,
        .cachedControlCenterGenericWindowIDs = pass.previousControlCenterGenericWindowIDs,
        .controlItems = *pass.controlItems,
        .displayID = pass.displayID,
        .bypassCooldown = bypassCooldown,
        .isEarlyApply = isEarlyApply,
        .preflight = snapshotPreflight(std::move(preflightLabel), pass.baseline),
    };
    auto applying = dependencies_.stages.applySavedLayout(std::move(request));
    co_return co_await std::move(applying);
}

void CachePass::logCachePassFinished() const {
    log_.debug("cacheItemsRegardless: finished, cache now has " +
               std::to_string(dependencies_.itemCache.get().managedItems().size()) + " managed items");
}

}  // namespace vell
