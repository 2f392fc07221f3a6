#include "Vell/ItemManager/MenuBarItemManager.h"

#include "Platform/Platform.h"
#include "Vell/ItemManager/Cache/CachePass.h"
#include "Vell/ItemManager/Cache/CachePassState.h"
#include "Vell/ItemManager/Cache/CachePipeline.h"
#include "Vell/ItemManager/Cache/ControlItemLookup.h"
#include "Vell/ItemManager/Cache/DegradedItemIdentities.h"
#include "Vell/ItemManager/ControlItems/ControlItemDiscovery.h"
#include "Vell/ItemManager/ControlItems/ControlItemMaintenance.h"
#include "Vell/ItemManager/Layout/BlockedItemRestore.h"
#include "Vell/ItemManager/Layout/LayoutBatches.h"
#include "Vell/ItemManager/Layout/LayoutReset.h"
#include "Vell/ItemManager/Layout/NewItemsPlacer.h"
#include "Vell/ItemManager/Layout/NewLeftmostItemRelocator.h"
#include "Vell/ItemManager/Layout/NotchOverflowEjections.h"
#include "Vell/ItemManager/Layout/PendingRelocator.h"
#include "Vell/ItemManager/Layout/ProfileApplyState.h"
#include "Vell/ItemManager/Layout/ProfileLayoutApply.h"
#include "Vell/ItemManager/Layout/ProfileResort.h"
#include "Vell/ItemManager/Layout/SavedLayoutApplier.h"
#include "Vell/ItemManager/Layout/SectionOrderCandidates.h"
#include "Vell/ItemManager/Layout/SectionOrderKeeper.h"
#include "Vell/ItemManager/MenuOpenCheck.h"
#include "Vell/ItemManager/MoveFailureReporter.h"
#include "Vell/ItemManager/Moves/MenuBarItemMovePolicy.h"
#include "Vell/ItemManager/NotchOverflow/NotchOverflowRebalancer.h"
#include "Vell/ItemManager/StartupSettling.h"
#include "Vell/ItemManager/TemporaryShow/TemporaryShows.h"
#include "Vell/ItemManager/TriggerControlledItems.h"
#include "Vell/ItemManager/TriggerMover.h"

// The operations the item manager hands to the collaborators that do them, kept out of its header so that
// what includes the item manager does not include every collaborator.
namespace vell {

std::int64_t MenuBarItemManager::addBackgroundCacheWaiter(Continuation<void> continuation) {
    return cache_->addBackgroundCacheWaiter(std::move(continuation));
}

void MenuBarItemManager::resumeBackgroundCacheWaiter(std::int64_t token) { cache_->resumeBackgroundCacheWaiter(token); }

void MenuBarItemManager::startBackgroundCacheWait(Continuation<void> continuation) {
    cache_->startBackgroundCacheWait(std::move(continuation));
}

Task<void> MenuBarItemManager::applyProfileLayout(ProfileLayoutSpec layout, ApplySource source, bool isAutomatic,
                                                  bool skipsStartupSettlingWait, bool enforcesConcealedSectionOrder,
                                                  std::function<bool()> isStillCurrent) {
    return profileLayoutApply_->applyProfileLayout(std::move(layout), source, isAutomatic, skipsStartupSettlingWait,
                                                   enforcesConcealedSectionOrder, std::move(isStillCurrent));
}

std::vector<std::string> MenuBarItemManager::baseIdentifiers(std::span<const MenuBarItem> items) {
    return ProfileLayoutApply::baseIdentifiers(items);
}

void MenuBarItemManager::refreshDegradedItemIdentities(std::span<const MenuBarItem> items) {
    degradedIdentities_->refreshDegradedItemIdentities(items);
}

Task<void> MenuBarItemManager::cacheItemsRegardless(std::optional<std::vector<WindowID>> currentItemWindowIDs,
                                                    CacheOptions options, std::optional<std::int64_t> waiterToken,
                                                    std::shared_ptr<CacheAttempt> attempt) {
    return cachePass_->cacheItemsRegardless(std::move(currentItemWindowIDs), options, waiterToken, std::move(attempt));
}

Task<void> MenuBarItemManager::cacheItemsIfNeeded() { return cachePass_->cacheItemsIfNeeded(); }

Task<bool> MenuBarItemManager::refreshLayoutEditorCache(Duration timeout, bool forcePersistSavedOrder) {
    return cachePass_->refreshLayoutEditorCache(timeout, forcePersistSavedOrder);
}

void MenuBarItemManager::startFullPass(CacheOptions options) { cachePass_->startFullPass(options); }

bool MenuBarItemManager::hasRecentMoveOperation(Duration duration) const {
    return cachePass_->hasRecentMoveOperation(duration);
}

bool MenuBarItemManager::hasMonotonicTrend(const std::vector<double>& values, std::int64_t steps) {
    return isRetreating(values, steps);
}

bool MenuBarItemManager::isCachePassCancelled(std::string_view message) const {
    return cachePass_->isCachePassCancelled(message);
}

std::function<bool()> MenuBarItemManager::snapshotPreflight(std::string label,
                                                            std::optional<ContinuousInstant> baseline) const {
    return cachePass_->snapshotPreflight(std::move(label), baseline);
}

void MenuBarItemManager::scheduleRecoveryCachePass() { cachePass_->scheduleRecoveryCachePass(); }

bool MenuBarItemManager::handsOverToAuthoritativeRecache(CachePassState& pass, MoveResult moveResult,
                                                         std::string_view message) {
    return cachePass_->handsOverToAuthoritativeRecache(pass, moveResult, message);
}

bool MenuBarItemManager::isSortCandidate(const MenuBarItem& item) const { return sectionOrder_->isSortCandidate(item); }

std::set<std::string> MenuBarItemManager::controlCenterDisplayNames() const {
    return vell::controlCenterDisplayNames(platform_.workspace());
}

void MenuBarItemManager::updateTriggerControlledItems(const std::set<std::string>& identifiers) {
    triggers_->update(identifiers);
}

std::set<std::string> MenuBarItemManager::identifiersUnderTriggerControl(const std::vector<std::string>& identifiers,
                                                                         std::span<const MenuBarItem> items) const {
    return triggers_->identifiersUnderTriggerControl(identifiers, items);
}

Task<MenuBarItemManager::TriggerMoveResult> MenuBarItemManager::moveItemForTrigger(std::string identifier,
                                                                                    MenuBarSectionName section,
                                                                                    MoveOptions options) {
    return triggerMover_->moveItemForTrigger(std::move(identifier), section, std::move(options));
}

MenuBarSectionName MenuBarItemManager::newItemsSection() const { return newItems_->newItemsSection(); }

std::optional<std::size_t> MenuBarItemManager::newItemsInsertionIndex(MenuBarSectionName section,
                                                                      const std::vector<std::string>& items) const {
    return newItems_->newItemsInsertionIndex(section, items);
}

MoveDestination MenuBarItemManager::newItemsDestination(const ControlItemPair& controlItems,
                                                        const std::vector<MenuBarItem>& items) const {
    return newItems_->newItemsDestination(controlItems, items);
}

void MenuBarItemManager::updateNewItemsPlacement(MenuBarSectionName section,
                                                 const std::vector<LayoutBarArrangedView>& arrangedViews) {
    newItems_->updateNewItemsPlacement(section, arrangedViews);
}

void MenuBarItemManager::applyProfileNewItemsPlacement(const NewItemsPlacement& placement) {
    newItems_->applyProfileNewItemsPlacement(placement);
}

void MenuBarItemManager::setAlwaysHiddenSectionEnabledQuery(std::function<bool()> isEnabled) {
    newItems_->setAlwaysHiddenSectionEnabledQuery(std::move(isEnabled));
}

Task<std::optional<bool>> MenuBarItemManager::relocateNewLeftmostItems(std::vector<MenuBarItem> items,
                                                                       ControlItemPair controlItems,
                                                                       std::vector<WindowID> previousWindowIDs,
                                                                       std::set<WindowID> recentWindowIDs,
                                                                       std::function<bool()> moveGate) {
    return leftmostRelocator_->relocateNewLeftmostItems(std::move(items), std::move(controlItems),
                                                        std::move(previousWindowIDs), std::move(recentWindowIDs),
                                                        std::move(moveGate));
}

Task<std::optional<bool>> MenuBarItemManager::relocatePendingItems(std::vector<MenuBarItem> items,
                                                                   ControlItemPair controlItems,
                                                                   std::function<bool()> movePreflight) {
    return pending_->relocatePendingItems(std::move(items), std::move(controlItems), std::move(movePreflight));
}

bool MenuBarItemManager::repairCollapsedHiddenControlItem(bool isHiddenSectionInOrder,
                                                          const ControlItemPair& controlItems,
                                                          std::int64_t managedItemCount) {
    return controlItemMaintenance_->repairCollapsedHiddenControlItem(isHiddenSectionInOrder, controlItems,
                                                                     managedItemCount);
}

bool MenuBarItemManager::repairParkedHiddenControlItem(const ParkedHiddenDividerEvidence& evidence,
                                                       const ControlItemPair& controlItems,
                                                       const std::vector<Rect>& displayBounds,
                                                       std::int64_t managedItemCount) {
    return controlItemMaintenance_->repairParkedHiddenControlItem(evidence, controlItems, displayBounds,
                                                                  managedItemCount);
}

void MenuBarItemManager::resetParkedHiddenDividerMismatch() {
    controlItemMaintenance_->resetParkedHiddenDividerMismatch();
}

Task<bool> MenuBarItemManager::applySavedLayout(SavedLayoutApplyRequest request) {
    return savedLayout_->applySavedLayout(std::move(request));
}

bool MenuBarItemManager::savedLayoutDiverges(std::span<const MenuBarItem> items,
                                             const ControlItemPair& controlItems) const {
    return savedLayout_->savedLayoutDiverges(items, controlItems);
}

void MenuBarItemManager::forgetPendingLayoutDivergence() { savedLayout_->forgetPendingDivergence(); }

bool MenuBarItemManager::hasItemsEjectedPastNotch() const {
    return !notchOverflowEjections_->identifiers().get().empty();
}

Task<MoveResult> MenuBarItemManager::rebalanceNotchOverflow(std::vector<MenuBarItem> items,
                                                            ControlItemPair controlItems,
                                                            std::function<bool()> isStillCurrent) {
    return notchOverflow_->rebalanceNotchOverflow(std::move(items), std::move(controlItems), std::move(isStillCurrent));
}

SectionOrder MenuBarItemManager::buildSectionOrder(const ItemCache& cache) {
    return sectionOrder_->buildSectionOrder(cache);
}

void MenuBarItemManager::saveSectionOrder() { sectionOrder_->saveSectionOrder(); }

SectionOrder MenuBarItemManager::applyingGroupContiguity(const SectionOrder& order) const {
    return sectionOrder_->applyingGroupContiguity(order);
}

Task<void> MenuBarItemManager::applyGroupOrderToLiveSections() {
    return sectionOrder_->applyGroupOrderToLiveSections();
}

std::optional<std::vector<std::string>> MenuBarItemManager::sortSection(MenuBarSectionName section) {
    return sectionOrder_->sortSection(section);
}

void MenuBarItemManager::armProfileApplyState(ApplySource source, const ProfileLayoutSpec& spec) {
    profileApplyState_->armProfileApplyState(source, spec);
}

void MenuBarItemManager::rollbackAbortedProfileApply(std::int64_t token) {
    profileApplyState_->rollbackAbortedProfileApply(token);
}

void MenuBarItemManager::rearmActiveProfileLayout(const ProfileLayoutSpec& spec) {
    profileApplyState_->rearmActiveProfileLayout(spec);
}

void MenuBarItemManager::commitProfileSectionOrder(ApplySource source) {
    profileApplyState_->commitProfileSectionOrder(source);
}

void MenuBarItemManager::finishProfileApply(ApplySource source, std::span<const MenuBarItem> items) {
    profileApplyState_->finishProfileApply(source, items);
}

void MenuBarItemManager::commitAndFinishProfileApply(ApplySource source, std::span<const MenuBarItem> items) {
    profileApplyState_->commitAndFinishProfileApply(source, items);
}

void MenuBarItemManager::cancelProfileLayoutApply() { profileApplyState_->cancelProfileLayoutApply(); }

bool MenuBarItemManager::isApplyingProfileLayout() const { return profileApplyState_->isApplyingProfileLayout(); }

void MenuBarItemManager::endRestoringItemOrder() { profileApplyState_->endRestoringItemOrder(); }

void MenuBarItemManager::clearBulkApplyInProgress() { profileApplyState_->clearBulkApplyInProgress(); }

Task<int> MenuBarItemManager::resetLayout(LayoutResetTarget target) { return layoutReset_->resetLayout(target); }

bool MenuBarItemManager::isLayoutResetUnderWay() const { return layoutReset_->isUnderWay(); }

Task<std::optional<bool>> MenuBarItemManager::enforceControlItemOrder(ControlItemPair pair,
                                                                      std::function<bool()> gate) {
    return controlItemMaintenance_->enforceControlItemOrder(std::move(pair), std::move(gate));
}

Task<std::optional<bool>> MenuBarItemManager::relocateVellIcon(MenuBarItem icon, MenuBarItem hiddenControlItem,
                                                               std::function<bool()> gate) {
    return controlItemMaintenance_->relocateVellIcon(std::move(icon), std::move(hiddenControlItem), std::move(gate));
}

Task<void> MenuBarItemManager::relocateVellIconIfNeeded(MenuBarItem hiddenControlItem, std::vector<MenuBarItem> items) {
    return controlItemMaintenance_->relocateVellIconIfNeeded(std::move(hiddenControlItem), std::move(items));
}

const ObservedProperty<bool>& MenuBarItemManager::areControlItemsMissing() const {
    return cache_->controlItemLookupHealth().areControlItemsMissing();
}

std::optional<ControlItemPair> MenuBarItemManager::controlItemPair(std::vector<MenuBarItem>& items) const {
    return controlItemDiscovery_->controlItemPair(items);
}

ControlItem* MenuBarItemManager::sectionControlItem(MenuBarSectionName name) const {
    return controlItemDiscovery_->sectionControlItem(name);
}

std::optional<WindowID> MenuBarItemManager::controlItemWindowNumber(MenuBarSectionName name) const {
    return controlItemDiscovery_->controlItemWindowNumber(name);
}

std::optional<WindowID> MenuBarItemManager::controlItemWindowID(MenuBarSectionName name) const {
    return controlItemDiscovery_->controlItemWindowID(name);
}

std::set<WindowID> MenuBarItemManager::pruneOwnWindows(std::vector<MenuBarItem>& items) const {
    return controlItemDiscovery_->pruneOwnWindows(items);
}

bool MenuBarItemManager::isAlwaysHiddenSectionEnabled() const { return newItems_->isAlwaysHiddenSectionEnabled(); }

Task<int> MenuBarItemManager::restoreBlockedItems(std::optional<Duration> allowance) {
    return blockedItemRestore_->restoreBlockedItems(allowance);
}

void MenuBarItemManager::startSettling(std::string_view reason, const std::set<std::string>& expectedBundleIDs,
                                       Duration maxDuration) {
    settling_->start(reason, expectedBundleIDs, maxDuration);
}

void MenuBarItemManager::cancelStartupSettling(std::string_view reason) { settling_->cancel(reason); }

Task<void> MenuBarItemManager::waitForStartupSettling() { return settling_->waitForEnd(); }

bool MenuBarItemManager::isInStartupSettling() const { return settling_->isInForce(); }

Task<void> MenuBarItemManager::move(MenuBarItem item, MoveDestination destination, std::optional<DisplayID> displayID,
                                    bool skipInputPause, MoveOptions options) {
    co_await moves_->move(std::move(item), std::move(destination), displayID, skipInputPause, std::move(options));
}

Task<void> MenuBarItemManager::reportAutomaticMoveFailure(MenuBarItem item, std::optional<MoveDestination> destination,
                                                          std::optional<MenuBarSectionName> expectedSection,
                                                          std::exception_ptr error, std::string requester) {
    co_await moveFailureReporter_->report(std::move(item), std::move(destination), expectedSection, std::move(error),
                                          std::move(requester));
}

void MenuBarItemManager::reportAutomaticMoveFailureDetached(MenuBarItem item, std::optional<MoveDestination> destination,
                                                            std::optional<MenuBarSectionName> expectedSection,
                                                            std::exception_ptr error, std::string requester) {
    moveFailureReporter_->reportDetached(std::move(item), std::move(destination), expectedSection, std::move(error),
                                         std::move(requester));
}

Task<bool> MenuBarItemManager::isAnyItemMenuOpen() { return menuOpenCheck_->isAnyItemMenuOpen(); }

Task<bool> MenuBarItemManager::rescueBlockedItem(MenuBarItem item) { co_return co_await moves_->rescueBlockedItem(std::move(item)); }

std::optional<LayoutBatchLease> MenuBarItemManager::acquireLayoutBatchLease(LayoutBatchKind kind) {
    return layoutBatches_->acquireLease(kind);
}

bool MenuBarItemManager::isLayoutBatchLeaseCurrent(std::uint64_t generation, LayoutBatchKind kind) const {
    return layoutBatches_->isLeaseCurrent(generation, kind);
}

void MenuBarItemManager::releaseLayoutBatchLease(const LayoutBatchLease& lease) { layoutBatches_->releaseLease(lease); }

void MenuBarItemManager::scheduleProfileResort() { profileResort_->schedule(); }

void MenuBarItemManager::recordBulkApplyOutcome(std::int64_t unenactedMoveCount, bool completed) {
    layoutBatches_->recordBulkApplyOutcome(unenactedMoveCount, completed);
}

bool MenuBarItemManager::areAutomaticMovesAllowed(std::string_view context, bool logAtDebug) {
    return layoutBatches_->areAutomaticMovesAllowed(context, logAtDebug);
}

Task<TemporaryShowResult> MenuBarItemManager::temporarilyShow(MenuBarItem item, std::uint32_t button,
                                                              std::optional<DisplayID> displayID,
                                                              bool clickPromptly) {
    return temporaryShows_->temporarilyShow(std::move(item), button, displayID, clickPromptly);
}

Task<void> MenuBarItemManager::rehideTemporarilyShownItems(bool force, bool isCalledFromTemporarilyShow) {
    return temporaryShows_->rehideTemporarilyShownItems(force, isCalledFromTemporarilyShow);
}

void MenuBarItemManager::removeTemporarilyShownItem(const MenuBarItemTag& tag) {
    temporaryShows_->removeTemporarilyShownItem(tag);
}

}  // namespace vell
