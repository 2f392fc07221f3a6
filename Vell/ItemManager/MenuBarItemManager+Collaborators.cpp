/*
 * Passes calls on the item manager to the objects that do the work and hold the state, adding next
 * to no logic of its own. Methods that share a collaborator act on the same state, so a request
 * and the questions about it, such as starting to settle and asking whether settling is in force,
 * have to stay on one object. Arguments taken by value are mostly moved on, while references and
 * spans are lent by the caller. Most asynchronous methods return the collaborator's task itself; a
 * few await it instead. The collaborators must exist before these methods are called.
 */
#include "Vell/ItemManager/MenuBarItemManager.h"

#include "Platform/Platform.h"
#include "Vell/ItemManager/Cache/CachePass.h"
#include "Vell/ItemManager/Cache/CachePipeline.h"
#include "Vell/ItemManager/Cache/ControlItemLookup.h"
#include "Vell/ItemManager/Cache/DegradedItemIdentities.h"
#include "Vell/ItemManager/ControlItems/ControlItemDiscovery.h"
#include "Vell/ItemManager/Layout/BlockedItemRestore.h"
#include "Vell/ItemManager/Layout/LayoutBatches.h"
#include "Vell/ItemManager/Layout/LayoutReset.h"
#include "Vell/ItemManager/Layout/NewItemsPlacer.h"
#include "Vell/ItemManager/Layout/NotchOverflowEjections.h"
#include "Vell/ItemManager/Layout/ProfileApplyState.h"
#include "Vell/ItemManager/Layout/ProfileLayoutApply.h"
#include "Vell/ItemManager/Layout/ProfileResort.h"
#include "Vell/ItemManager/Layout/SavedLayoutApplier.h"
#include "Vell/ItemManager/Layout/SectionOrderCandidates.h"
#include "Vell/ItemManager/Layout/SectionOrderKeeper.h"
#include "Vell/ItemManager/MenuOpenCheck.h"
#include "Vell/ItemManager/MoveFailureReporter.h"
#include "Vell/ItemManager/NotchOverflow/NotchOverflowRebalancer.h"
#include "Vell/ItemManager/StartupSettling.h"
#include "Vell/ItemManager/TemporaryShow/TemporaryShows.h"
#include "Vell/ItemManager/TriggerControlledItems.h"
#include "Vell/ItemManager/TriggerMover.h"

// The operations the item manager hands to the collaborators that do them, kept out of its header so that
// what includes the item manager does not include every collaborator.
namespace vell {
// The continuation changes hands here, so resuming it becomes the duty of cache_ and the caller
// must not use it again.
void MenuBarItemManager::startBackgroundCacheWait(Continuation<void> continuation) {
    cache_->startBackgroundCacheWait(std::move(continuation));
}

// The apply runs in profileLayoutApply_, while cancelling it and asking whether one runs go to
// profileApplyState_, so a change to how an apply starts or ends has to keep the two in step.
Task<void> MenuBarItemManager::applyProfileLayout(ProfileLayoutSpec layout, ApplySource source, bool isAutomatic,
                                                  bool skipsStartupSettlingWait, bool enforcesConcealedSectionOrder,
                                                  std::function<bool()> isStillCurrent) {
    return profileLayoutApply_->applyProfileLayout(std::move(layout), source, isAutomatic, skipsStartupSettlingWait,
                                                   enforcesConcealedSectionOrder, std::move(isStillCurrent));
}

void MenuBarItemManager::refreshDegradedItemIdentities(std::span<const MenuBarItem> items) {
    degradedIdentities_->refreshDegradedItemIdentities(items);
}

// The attempt is shared, so the pass and whoever started it can both hold it, whichever finishes
// first.
Task<void> MenuBarItemManager::cacheItemsRegardless(std::optional<std::vector<WindowID>> currentItemWindowIDs,
                                                    CacheOptions options, std::optional<std::int64_t> waiterToken,
                                                    std::shared_ptr<CacheAttempt> attempt) {
    return cachePass_->cacheItemsRegardless(std::move(currentItemWindowIDs), options, waiterToken, std::move(attempt));
}

Task<void> MenuBarItemManager::cacheItemsIfNeeded() { return cachePass_->cacheItemsIfNeeded(); }

Task<bool> MenuBarItemManager::refreshLayoutEditorCache(Duration timeout, bool forcePersistSavedOrder) {
    return cachePass_->refreshLayoutEditorCache(timeout, forcePersistSavedOrder);
}

// Returns no task, so a caller that needs to know when the pass has ended has to await
// cacheItemsRegardless instead.
void MenuBarItemManager::startFullPass(CacheOptions options) { cachePass_->startFullPass(options); }

bool MenuBarItemManager::hasRecentMoveOperation(Duration duration) const {
    return cachePass_->hasRecentMoveOperation(duration);
}

bool MenuBarItemManager::isCachePassCancelled(std::string_view message) const {
    return cachePass_->isCachePassCancelled(message);
}

void MenuBarItemManager::scheduleRecoveryCachePass() { cachePass_->scheduleRecoveryCachePass(); }

std::set<std::string> MenuBarItemManager::controlCenterDisplayNames() const {
    // The qualifier is needed: inside the class the plain name finds this member, which hides the
    // free function and takes no argument.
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

std::optional<std::size_t> MenuBarItemManager::newItemsInsertionIndex(MenuBarSectionName section,
                                                                      const std::vector<std::string>& items) const {
    return newItems_->newItemsInsertionIndex(section, items);
}

void MenuBarItemManager::updateNewItemsPlacement(MenuBarSectionName section,
                                                 const std::vector<LayoutBarArrangedView>& arrangedViews) {
    newItems_->updateNewItemsPlacement(section, arrangedViews);
}

void MenuBarItemManager::applyProfileNewItemsPlacement(const NewItemsPlacement& placement) {
    newItems_->applyProfileNewItemsPlacement(placement);
}

// Must reach the same object that isAlwaysHiddenSectionEnabled asks below, or that answer would
// not follow the query set here.
void MenuBarItemManager::setAlwaysHiddenSectionEnabledQuery(std::function<bool()> isEnabled) {
    newItems_->setAlwaysHiddenSectionEnabledQuery(std::move(isEnabled));
}

Task<bool> MenuBarItemManager::applySavedLayout(SavedLayoutApplyRequest request) {
    return savedLayout_->applySavedLayout(std::move(request));
}

void MenuBarItemManager::forgetPendingLayoutDivergence() { savedLayout_->forgetPendingDivergence(); }

bool MenuBarItemManager::hasItemsEjectedPastNotch() const {
    // Reads the current set without observing it. Building the section order prunes ejected items
    // that are no longer hidden, so an earlier answer may not hold afterwards.
    return !notchOverflowEjections_->identifiers().get().empty();
}

Task<MoveResult> MenuBarItemManager::rebalanceNotchOverflow(std::vector<MenuBarItem> items,
                                                            ControlItemPair controlItems,
                                                            std::function<bool()> isStillCurrent) {
    return notchOverflow_->rebalanceNotchOverflow(std::move(items), std::move(controlItems), std::move(isStillCurrent));
}

// More than a query: the keeper prunes refused moves and ejected items while it builds, so call it
// only where that is acceptable.
SectionOrder MenuBarItemManager::buildSectionOrder(const ItemCache& cache) {
    return sectionOrder_->buildSectionOrder(cache);
}

Task<void> MenuBarItemManager::applyGroupOrderToLiveSections() {
    return sectionOrder_->applyGroupOrderToLiveSections();
}

// A returned list is the stored order and may be ahead of the menu bar: without an active profile
// to take it, the items are left to a full pass that nothing waits for.
std::optional<std::vector<std::string>> MenuBarItemManager::sortSection(MenuBarSectionName section) {
    return sectionOrder_->sortSection(section);
}

void MenuBarItemManager::rearmActiveProfileLayout(const ProfileLayoutSpec& spec) {
    profileApplyState_->rearmActiveProfileLayout(spec);
}

void MenuBarItemManager::cancelProfileLayoutApply() { profileApplyState_->cancelProfileLayoutApply(); }

bool MenuBarItemManager::isApplyingProfileLayout() const { return profileApplyState_->isApplyingProfileLayout(); }

Task<int> MenuBarItemManager::resetLayout(LayoutResetTarget target) { return layoutReset_->resetLayout(target); }

bool MenuBarItemManager::isLayoutResetUnderWay() const { return layoutReset_->isUnderWay(); }

// Hands out the property and not its value, so a caller can follow changes; the reference belongs
// to the lookup state inside cache_ and must not be kept beyond this manager.
const ObservedProperty<bool>& MenuBarItemManager::areControlItemsMissing() const {
    return cache_->controlItemLookupHealth().areControlItemsMissing();
}

// Const for the manager only: the vector goes on by mutable reference, so the caller's items may
// be changed. On an empty result a cache pass keeps its last cache.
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

// Takes the caller's vector by mutable reference as well as returning window IDs; the cache pass
// ignores the returned set and relies on the edit alone.
std::set<WindowID> MenuBarItemManager::pruneOwnWindows(std::vector<MenuBarItem>& items) const {
    return controlItemDiscovery_->pruneOwnWindows(items);
}

bool MenuBarItemManager::isAlwaysHiddenSectionEnabled() const { return newItems_->isAlwaysHiddenSectionEnabled(); }

Task<int> MenuBarItemManager::restoreBlockedItems(std::optional<Duration> allowance) {
    return blockedItemRestore_->restoreBlockedItems(allowance);
}

// Gives back no task; whoever needs the end of settling awaits waitForStartupSettling, which asks
// the same settling_.
void MenuBarItemManager::startSettling(std::string_view reason, const std::set<std::string>& expectedBundleIDs,
                                       Duration maxDuration) {
    settling_->start(reason, expectedBundleIDs, maxDuration);
}

void MenuBarItemManager::cancelStartupSettling(std::string_view reason) { settling_->cancel(reason); }

Task<void> MenuBarItemManager::waitForStartupSettling() { return settling_->waitForEnd(); }

bool MenuBarItemManager::isInStartupSettling() const { return settling_->isInForce(); }

// Awaits instead of returning the task, so the arguments live in this coroutine's frame until they
// are moved into the call, and moves_ is read when the body runs.
Task<void> MenuBarItemManager::move(MenuBarItem item, MoveDestination destination, std::optional<DisplayID> displayID,
                                    bool skipInputPause, MoveOptions options) {
    co_await moves_->move(std::move(item), std::move(destination), displayID, skipInputPause, std::move(options));
}

// The exception pointer shares ownership of the error, so the report can still read it after the
// caller's catch block has ended.
Task<void> MenuBarItemManager::reportAutomaticMoveFailure(MenuBarItem item, std::optional<MoveDestination> destination,
                                                          std::optional<MenuBarSectionName> expectedSection,
                                                          std::exception_ptr error, std::string requester) {
    co_await moveFailureReporter_->report(std::move(item), std::move(destination), expectedSection, std::move(error),
                                          std::move(requester));
}

// For callers that cannot await: no task comes back, so they cannot learn when the report is
// finished. The requester is an owned string and not a view, since the caller's own may be gone by
// then.
void MenuBarItemManager::reportAutomaticMoveFailureDetached(MenuBarItem item, std::optional<MoveDestination> destination,
                                                            std::optional<MenuBarSectionName> expectedSection,
                                                            std::exception_ptr error, std::string requester) {
    moveFailureReporter_->reportDetached(std::move(item), std::move(destination), expectedSection, std::move(error),
                                         std::move(requester));
}

Task<bool> MenuBarItemManager::isAnyItemMenuOpen() { return menuOpenCheck_->isAnyItemMenuOpen(); }

Task<bool> MenuBarItemManager::rescueBlockedItem(MenuBarItem item) { co_return co_await moves_->rescueBlockedItem(std::move(item)); }

// An empty result means the right was not granted and nothing may be moved under it. A granted
// lease can still be lost, as a savedRestore batch gives way to an explicitProfile one, so its
// holder has to ask isLayoutBatchLeaseCurrent again after a suspension and hand the lease back
// when done.
std::optional<LayoutBatchLease> MenuBarItemManager::acquireLayoutBatchLease(LayoutBatchKind kind) {
    return layoutBatches_->acquireLease(kind);
}

bool MenuBarItemManager::isLayoutBatchLeaseCurrent(std::uint64_t generation, LayoutBatchKind kind) const {
    return layoutBatches_->isLeaseCurrent(generation, kind);
}

void MenuBarItemManager::releaseLayoutBatchLease(const LayoutBatchLease& lease) { layoutBatches_->releaseLease(lease); }

void MenuBarItemManager::scheduleProfileResort() { profileResort_->schedule(); }

// Goes to the object that also answers areAutomaticMovesAllowed, so the outcome of a bulk apply is
// at hand there when the next automatic move asks.
void MenuBarItemManager::recordBulkApplyOutcome(std::int64_t unenactedMoveCount, bool completed) {
    layoutBatches_->recordBulkApplyOutcome(unenactedMoveCount, completed);
}

bool MenuBarItemManager::areAutomaticMovesAllowed(std::string_view context, bool logAtDebug) {
    return layoutBatches_->areAutomaticMovesAllowed(context, logAtDebug);
}

// Showing, rehiding and removing all go to temporaryShows_, so that they agree on which items are
// out.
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
