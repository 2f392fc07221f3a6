/*
 * Reapplies the saved section order when the menu bar no longer matches it. An attempt passes the
 * preflight tests, needs a reason (a vanished window or a divergence seen twice), and then clears
 * the geometry, source, open-menu and divider checks before a bulk apply runs under a lease. The
 * request's own preflight is asked again after suspensions, since the snapshot may have gone stale
 * meanwhile. Two pieces of state outlast an attempt: the time of an unconfirmed divergence and a
 * one-time demand to enforce the concealed order. Main thread only.
 */
#include "Vell/ItemManager/Layout/SavedLayoutApplier.h"

#include "Platform/Concurrency/MainActor.h"
#include "Vell/ItemManager/ControlItems/ControlItemDiscovery.h"
#include "Vell/ItemManager/Layout/LayoutBatches.h"
#include "Vell/ItemManager/Layout/LayoutStore.h"
#include "Vell/ItemManager/Layout/NewLeftmostItemRelocator.h"
#include "Vell/ItemManager/Layout/ProfileApplyState.h"
#include "Vell/ItemManager/Layout/SavedLayoutDivergence.h"
#include "Vell/ItemManager/Layout/TriggerMatching.h"

#include <algorithm>
#include <chrono>
#include <utility>

namespace vell {

namespace {

// A move this recent may still be settling, or be the person's own arrangement in the making.
constexpr Duration kSavedLayoutMoveCooldown = std::chrono::seconds(5);
// Two sightings of a divergence further apart than this are two episodes, not one confirmed divergence.
constexpr Duration kDivergenceConfirmationWindow = std::chrono::seconds(30);
// Three items or fewer say too little about the item service to stop an apply.
constexpr std::size_t kFewestItemsToJudgeSourceResolution = 4;

// A request that brings no preflight counts as current, so its snapshot cannot be superseded by
// this test.
bool isSavedLayoutRequestCurrent(const SavedLayoutApplyRequest& request) {
    return !request.preflight || request.preflight();
}

// True for an order without keys as well as for one whose lists are all empty.
bool savedOrderHasNoIdentifiers(const SectionOrder& order) {
    return std::ranges::all_of(order, [](const auto& entry) { return entry.second.empty(); });
}

// Each identifier's section key; an identifier listed under several keys keeps the last key met.
std::map<std::string, std::string> savedOrderSectionKeys(const SectionOrder& order) {
    std::map<std::string, std::string> keys;
    for (const auto& [key, identifiers] : order) {
        for (const std::string& identifier : identifiers) keys[identifier] = key;
    }
    return keys;
}

// `order` with each list reduced to the identifiers in `keeping`; keys and order kept.
SectionOrder filteringSavedOrder(const SectionOrder& order, const std::set<std::string>& keeping) {
    SectionOrder kept;
    for (const auto& [key, identifiers] : order) {
        // The key is created even if nothing in its list survives. Keeping only b turns hidden [a,
        // b] and alwaysHidden [c] into hidden [b] and alwaysHidden [], which is why callers test
        // the lists and not the map for emptiness.
        auto& list = kept[key];
        std::ranges::copy_if(identifiers, std::back_inserter(list),
                             [&](const std::string& identifier) { return keeping.contains(identifier); });
    }
    return kept;
}

}  // namespace

SavedLayoutApplier::SavedLayoutApplier(Dependencies dependencies) : dependencies_(std::move(dependencies)) {}

// The demand waits through attempts that are skipped and is used up by the first one that gets a
// lease. Calling this several times before then has the effect of one call.
void SavedLayoutApplier::enforceConcealedSectionOrderOnNextApply() {
    requireMainActor();
    enforcesConcealedSectionOrderOnNextApply_ = true;
}

bool SavedLayoutApplier::takeConcealedSectionOrderEnforcement() {
    requireMainActor();
    // Reading and clearing are one step, so a single apply receives the demand.
    return std::exchange(enforcesConcealedSectionOrderOnNextApply_, false);
}

// The request is taken by value because it has to last across the suspensions. True means that a
// bulk apply was dispatched and awaited, not that its moves were all carried out.
Task<bool> SavedLayoutApplier::applySavedLayout(SavedLayoutApplyRequest request) {
    requireMainActor();
    if (!passesSavedLayoutPreflight(request)) co_return false;
    const std::optional<std::string> reason = savedLayoutApplyReason(request);
    // The reason is worked out first and updates the pending divergence even if the geometry then
    // refuses. A confirmation is thereby used up, and the divergence has to be seen twice again.
    if (!reason || !isMenuBarGeometrySettledForSavedLayout(request.items)) co_return false;
    // The "windowID change" reason returns without touching an earlier sighting. Clearing it here
    // keeps that sighting from confirming a divergence seen after this attempt.
    pendingDivergenceObservedAt_.reset();
    // The attempt stops only when more than half are unresolved: of 4 items, 2 give 4 > 4 and it
    // goes on, 3 give 6 > 4 and it is skipped.
    const std::size_t count = request.items.size();
    const auto unresolved = static_cast<std::size_t>(
        std::ranges::count_if(request.items, [](const MenuBarItem& item) { return !item.sourcePID; }));
    // The early apply hands over the items it knows; the apply it starts makes this check itself.
    if (!request.isEarlyApply && count >= kFewestItemsToJudgeSourceResolution && 2 * unresolved > count) {
        dependencies_.log.info("applySavedLayout: skipping, " + std::to_string(unresolved) + "/" +
                               std::to_string(count) +
                               " items have unresolved sourcePIDs (XPC resolution likely failed)");
        co_return false;
    }
    auto checking = dependencies_.isAnyItemMenuOpen();
    const bool isMenuOpen = co_await std::move(checking);
    // The menu check suspends, and the person may have moved an item meanwhile. The snapshot is
    // therefore tested again before the answer is used.
    if (!isSavedLayoutRequestCurrent(request)) {
        dependencies_.log.debug(
            "applySavedLayout: skipping, a user move superseded the snapshot during the menu check");
        co_return false;
    }
    if (isMenuOpen) {
        dependencies_.log.info("applySavedLayout: skipping, a menu bar item menu is open");
        co_return false;
    }
    // Built after the menu check, so it reflects the store and the triggers as they are now and
    // not as they were at preflight.
    std::optional<SectionOrder> order = savedOrderToApply(request);
    if (!order) co_return false;
    // This task holds references to the request and the order, so both may be moved from only
    // after it has been awaited, as the dispatch below does.
    auto checkingDividers = refusesSavedLayoutDividers(request, *reason, *order);
    if (co_await std::move(checkingDividers)) co_return false;
    auto dispatching = dispatchSavedLayout(std::move(request), *reason, std::move(*order));
    co_return co_await std::move(dispatching);
}

bool SavedLayoutApplier::isDivergencePending() const {
    requireMainActor();
    return pendingDivergenceObservedAt_.has_value();
}

// After this, a divergence must again be sighted twice before it leads to an apply.
void SavedLayoutApplier::forgetPendingDivergence() {
    requireMainActor();
    pendingDivergenceObservedAt_.reset();
}

bool SavedLayoutApplier::passesSavedLayoutPreflight(const SavedLayoutApplyRequest& request) const {
    // The tests run in order and the first failure ends the attempt. All are synchronous, so
    // nothing on the main thread changes between them.
    if (!isSavedLayoutRequestCurrent(request)) {
        dependencies_.log.debug("applySavedLayout: skipping superseded cache snapshot");
        return false;
    }
    // This catches an order without any keys. One with keys but only empty lists gets past here
    // and is stopped by savedOrderToApply, which then finds no saved item present.
    if (dependencies_.store.savedSectionOrder().get().empty()) {
        dependencies_.log.debug("applySavedLayout: skipping, savedSectionOrder is empty");
        return false;
    }
    if (!request.controlItems.isAuthoritative()) {
        dependencies_.log.debug("applySavedLayout: skipping for provisional AX-frame correlation");
        return false;
    }
    if (dependencies_.newLeftmostItems.isNextRelocationSuppressed()) {
        dependencies_.log.debug("applySavedLayout: skipping, suppressNextNewLeftmostItemRelocation armed");
        return false;
    }
    if (dependencies_.profileApplyState.isApplyingProfileLayout()) {
        dependencies_.log.debug("applySavedLayout: skipping, profile apply in flight");
        return false;
    }
    // The bypass lifts this one test; the others still apply to such a request.
    if (!request.bypassCooldown && dependencies_.hasRecentMoveOperation(kSavedLayoutMoveCooldown)) {
        dependencies_.log.debug("applySavedLayout: skipping, within 5s move cooldown");
        return false;
    }
    return dependencies_.batches.areAutomaticMovesAllowed("applySavedLayout", false);
}

std::optional<std::string> SavedLayoutApplier::savedLayoutApplyReason(const SavedLayoutApplyRequest& request) {
    // The reading has the dividers taken out, and a switched-off section's divider is in no pair: neither is gone.
    std::set<WindowID> present;
    for (const MenuBarItem& item : request.items) present.insert(item.windowID);
    present.insert(request.controlItems.hidden.windowID);
    if (request.controlItems.alwaysHidden) present.insert(request.controlItems.alwaysHidden->windowID);
    for (const MenuBarSectionName name : {MenuBarSectionName::hidden, MenuBarSectionName::alwaysHidden}) {
        if (const auto window = dependencies_.discovery.controlItemWindowID(name)) present.insert(*window);
    }
    // An unknown display on either side counts as the same one. Only two known and different
    // displays rule out the window test, as windows missing from another display's reading would
    // not show that they are gone.
    const bool isSameDisplay =
        !request.itemCacheDisplayID || !request.displayID || *request.itemCacheDisplayID == *request.displayID;
    // Looks for cached windows that have vanished, not for new ones. With 11, 12 and 13 cached, 13
    // a generic Control Center slot and only 11 present, 12 makes this true and 13 is ignored.
    const bool isWindowGone = std::ranges::any_of(request.cachedItemWindowIDs, [&](WindowID window) {
        return !request.cachedControlCenterGenericWindowIDs.contains(window) && !present.contains(window);
    });
    if (isSameDisplay && isWindowGone) return "windowID change";

    const ContinuousInstant now = ContinuousClock::now();
    const auto observedAt = pendingDivergenceObservedAt_;
    bool isConfirmed = false;
    // A divergence needs two sightings at most 30 seconds apart. Seen at 0 s and 10 s, it is
    // confirmed; seen at 0 s and 40 s, the second sighting starts over as a first. A matching
    // reading in between clears the record, so a passing mismatch does not move items.
    if (!savedLayoutDiverges(request.items, request.controlItems)) {
        pendingDivergenceObservedAt_.reset();
    } else if (!observedAt || now - *observedAt > kDivergenceConfirmationWindow) {
        pendingDivergenceObservedAt_ = now;
        dependencies_.log.debug("applySavedLayout: divergence observed, awaiting confirmation on next cycle");
    } else {
        pendingDivergenceObservedAt_.reset();
        dependencies_.log.debug("applySavedLayout: divergence confirmed on second consecutive cycle");
        isConfirmed = true;
    }
    if (!isConfirmed) {
        dependencies_.log.debug("applySavedLayout: skipping, no windowID change and saved layout matches current");
        return std::nullopt;
    }
    // The wording serves the log lines; no later step branches on it.
    return request.isEarlyApply ? "layout divergence, resolved identities only" : "layout divergence";
}

std::optional<SectionOrder> SavedLayoutApplier::savedOrderToApply(const SavedLayoutApplyRequest& request) const {
    const SavedSectionLookup lookup = savedSectionsByIdentifier(dependencies_.store.savedSectionOrder().get());
    std::unordered_set<std::string> presentBases;
    std::set<std::string> presentIdentifiers;
    std::set<std::string> resolvedIdentifiers;
    bool isAnySavedItemPresent = false;
    // An item counts as saved by its full identifier or by its base identifier, so one saved under
    // another full form with the same base still lets the apply go on.
    for (const MenuBarItem& item : request.items) {
        const std::string identifier = item.tag.tagIdentifier();
        presentBases.insert(item.tag.baseTagIdentifier());
        presentIdentifiers.insert(identifier);
        if (item.sourcePID) resolvedIdentifiers.insert(identifier);
        isAnySavedItemPresent = isAnySavedItemPresent || lookup.sectionByIdentifier.contains(identifier) ||
                                lookup.sectionByBaseIdentifier.contains(savedLayoutBaseIdentifier(identifier));
    }
    if (!isAnySavedItemPresent) {
        dependencies_.log.debug("applySavedLayout: skipping, no saved items currently present");
        return std::nullopt;
    }
    // A copy is filtered from here on, so identifiers left out of this apply stay in the stored
    // order.
    SectionOrder order = dependencies_.store.savedSectionOrder().get();
    if (request.isEarlyApply) {
        // An early apply speaks only for items with a known source process. The others drop out of
        // this order and are left to a later apply.
        order = filteringSavedOrder(order, resolvedIdentifiers);
        if (savedOrderHasNoIdentifiers(order)) {
            dependencies_.log.debug("applySavedLayout: skipping, no saved items have resolved identities yet");
            return std::nullopt;
        }
    }
    // Runs on the order already narrowed for an early apply. It is given everything present,
    // resolved or not, because matching depends on what is in the bar.
    order = savedOrderRespectingTriggers(order, dependencies_.triggerControlledItemIdentifiers(), presentBases,
                                         presentIdentifiers);
    // Tested again because the trigger step can empty lists that still held identifiers before it.
    if (savedOrderHasNoIdentifiers(order)) {
        dependencies_.log.debug("applySavedLayout: skipping, every saved item is currently trigger-controlled");
        return std::nullopt;
    }
    return order;
}

Task<bool> SavedLayoutApplier::dispatchSavedLayout(SavedLayoutApplyRequest request, std::string reason,
                                                   SectionOrder order) {
    dependencies_.log.info("applySavedLayout: dispatching bulk apply (" + reason + ")");
    // The divider checks may have suspended too, so the snapshot is tested once more before
    // anything is claimed.
    if (!isSavedLayoutRequestCurrent(request)) {
        dependencies_.log.debug("applySavedLayout: skipping, a user move superseded the snapshot before dispatch");
        co_return false;
    }
    // Taken before the concealed-order demand is consumed, so a refused lease leaves that demand
    // waiting for the next attempt.
    const std::optional<LayoutBatchLease> lease = dependencies_.batches.acquireLease(LayoutBatchKind::savedRestore);
    if (!lease) co_return false;
    // Compared after the apply to tell whether a bulk apply completed in between.
    const std::int64_t generationBefore = dependencies_.batches.bulkApplyCompletionGeneration();
    // Captured before the apply, so a shield raised for a further identifier while items are
    // moving is not among those considered for clearing.
    std::set<std::string> shields = dependencies_.restorationShields();
    const bool enforcesConcealedOrder = takeConcealedSectionOrderEnforcement();
    // The same filtered order fills the section order, the item order and, turned round, the
    // section of each item, so the three cannot disagree about an item listed once.
    ProfileLayoutSpec layout{.pinnedHidden = dependencies_.store.pinnedHiddenBundleIDs().get(),
                             .pinnedAlwaysHidden = dependencies_.store.pinnedAlwaysHiddenBundleIDs().get(),
                             .sectionOrder = order,
                             .itemSectionMap = savedOrderSectionKeys(order),
                             .itemOrder = order};
    // The apply can ask this at each step. It turns false when another batch takes over the lease
    // or when the snapshot is superseded. The lease and the preflight are copied in, so the
    // closure does not depend on this frame's request.
    auto isStillCurrent = [this, lease = *lease, snapshot = request.preflight] {
        return dependencies_.batches.isLeaseCurrent(lease.generation, lease.kind) && (!snapshot || snapshot());
    };
    auto applying =
        dependencies_.applyProfileLayout(std::move(layout), ApplySource::savedOrder, true, request.isEarlyApply,
                                         enforcesConcealedOrder, std::move(isStillCurrent));
    co_await std::move(applying);
    // A count of 0 proves a clean apply only if the generation moved as well. If it was 7 before
    // and is still 7, the count belongs to an earlier apply and the shields stay; so they do when
    // there is no count.
    const auto unenacted = dependencies_.batches.lastCompletedBulkApplyUnenactedMoveCount();
    if (dependencies_.batches.bulkApplyCompletionGeneration() != generationBefore && unenacted && *unenacted == 0) {
        auto clearing = clearRestorationShieldsAfterCleanApply(std::move(shields), std::move(order));
        co_await std::move(clearing);
    }
    // Released after the shields are dealt with, so the clearing still runs within this batch.
    dependencies_.batches.releaseLease(*lease);
    co_return true;
}

Task<void> SavedLayoutApplier::clearRestorationShieldsAfterCleanApply(std::set<std::string> shields,
                                                                      SectionOrder appliedOrder) {
    // The bar is read anew because the request's items date from before the moves, and trigger
    // matching has to see what is present now.
    auto reading = dependencies_.readActiveSpaceItems();
    const std::vector<MenuBarItem> items = co_await std::move(reading);
    std::unordered_set<std::string> presentBases;
    std::set<std::string> presentIdentifiers;
    for (const MenuBarItem& item : items) {
        presentBases.insert(item.tag.baseTagIdentifier());
        presentIdentifiers.insert(item.tag.tagIdentifier());
    }
    std::set<std::string> clearing;
    // Starts from the captured shields, so the result can only be a subset of them.
    std::ranges::copy_if(shields, std::inserter(clearing, clearing.end()), [&](const std::string& identifier) {
        return mayClearRestorationShield(identifier, appliedOrder, presentBases, presentIdentifiers);
    });
    if (clearing.empty()) co_return;
    // Only the chosen identifiers are passed on; a shield held back above can be considered again
    // after a later clean apply.
    dependencies_.clearRestorationShields(clearing);
    dependencies_.log.debug("Cleared " + std::to_string(clearing.size()) +
                            " trigger release restoration shield(s) after a clean saved-layout apply");
}

}  // namespace vell
