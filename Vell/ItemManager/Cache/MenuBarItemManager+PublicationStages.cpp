/*
 * Runs the closing stages of a cache pass: saved-layout apply, publication, follow-up bookkeeping
 * and the notch-overflow rebalance. During startup settling it publishes first and leaves the rest
 * to the startup stage. Between the other stages it checks that the snapshot still matches the
 * pass's baseline and ends the pass when it does not. The pass's controlItems must hold a value
 * before any of this runs, since publishing and the later stages dereference it.
 */
#include "Vell/ItemManager/MenuBarItemManager.h"

#include "Vell/ItemManager/Cache/CachePassState.h"
#include "Vell/ItemManager/Layout/SavedLayoutApplyRequest.h"
#include "Vell/ItemManager/Cache/CachePipeline.h"
#include "Vell/ItemManager/Layout/ProfileApplyState.h"

namespace vell {

Task<void> MenuBarItemManager::runPublicationStages(CachePassState& pass) {
    if (isInStartupSettling()) {
        publish(pass, "startup cache publish");
        auto startup = runStartupStage(pass);
        co_await std::move(startup);
        co_return;
    }
    // suppressAutomaticMoves turns off the apply, the re-sort detection and the rebalance, so
    // outside startup such a pass still publishes; skipSavedLayoutApply turns off the apply alone.
    const bool movesItems = !pass.options.suppressAutomaticMoves;
    if (movesItems && !pass.options.skipSavedLayoutApply) {
        auto applying = applySavedLayoutForPass(pass, pass.options.bypassSavedLayoutCooldown, false,
                                         "saved-layout apply preflight");
        // The apply's moves outdate the reading: a later pass publishes the new layout.
        const bool dispatched = co_await std::move(applying);
        if (dispatched) co_return;
        // Nothing was dispatched, but other work may have run during the await, so the reading is
        // checked again before it replaces the cache.
        if (!cache_->isSnapshotCurrent("before cache publish", pass.baseline)) co_return;
    }
    publish(pass, "cache publish");
    if (!cache_->isSnapshotCurrent("after cache publish", pass.baseline)) co_return;
    if (pass.options.resolveSourcePID) refreshSourcePIDSeeds(pass);
    if (movesItems && profileApplyState_->activeProfileLayout() &&
        !profileApplyState_->activeProfileItemIdentifiers().empty()) {
        detectProfileResortArrivals(pass.items);
    }
    logCachePassFinished();
    // Comes after the log line, so a pass that may not move items still reports its end.
    if (!cache_->isSnapshotCurrent("before notch-overflow rebalance", pass.baseline) || !movesItems) co_return;
    auto rebalancing = rebalanceNotchOverflow(pass.items, *pass.controlItems,
                                              snapshotPreflight("notch-overflow move preflight", pass.baseline));
    const MoveResult result = co_await std::move(rebalancing);
    // The cache just published stays in force until the recache publishes.
    handsOverToAuthoritativeRecache(pass, result,
                                    "Notch-overflow rebalance attempted item moves; scheduling authoritative recache");
}

void MenuBarItemManager::publish(const CachePassState& pass, std::string label) {
    uncheckedCacheItems(pass.items, *pass.controlItems, pass.displayID, pass.options,
                        snapshotPreflight(std::move(label), pass.baseline));
}

Task<bool> MenuBarItemManager::applySavedLayoutForPass(const CachePassState& pass, bool bypassCooldown,
                                                       bool isEarlyApply, std::string preflightLabel) {
    // The request sets this pass's reading beside the previous one's window identifiers. In
    // runPublicationStages it is built before publish, so itemCache still names the display of the
    // last publication, which may differ from the pass's own.
    SavedLayoutApplyRequest request{
        .items = pass.items,
        .cachedItemWindowIDs = pass.previousItemWindowIDs,
        .itemCacheDisplayID = itemCache.get().displayID,
        .cachedControlCenterGenericWindowIDs = pass.previousControlCenterGenericWindowIDs,
        .controlItems = *pass.controlItems,
        .displayID = pass.displayID,
        .bypassCooldown = bypassCooldown,
        .isEarlyApply = isEarlyApply,
        .preflight = snapshotPreflight(std::move(preflightLabel), pass.baseline),
    };
    auto applying = applySavedLayout(std::move(request));
    co_return co_await std::move(applying);
}

void MenuBarItemManager::logCachePassFinished() const {
    log_.debug("cacheItemsRegardless: finished, cache now has " +
               std::to_string(itemCache.get().managedItems().size()) + " managed items");
}

}  // namespace vell
