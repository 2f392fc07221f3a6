/*
 * Carries a profile apply from arming to its end. Arming saves what is in force as a snapshot
 * under a new token and puts the profile's values in memory; after that the apply either commits
 * and finishes, or is rolled back with its token. The pinned identifiers and section order live in
 * the layout store, so a commit is what writes them, while the layout, its identifiers and the
 * sorted set are held here. Dropping the profile clears these three together.
 */
#include "Vell/ItemManager/Layout/ProfileApplyState.h"

#include "Platform/Concurrency/MainActor.h"
#include "Vell/ItemManager/Layout/LayoutBatches.h"
#include "Vell/ItemManager/Layout/LayoutStore.h"
#include "Vell/ItemManager/Layout/ProfileResort.h"

#include <utility>

namespace vell {

namespace {

std::set<std::string> itemIdentifiersOf(const ProfileLayoutSpec& spec) {
    std::set<std::string> identifiers;
    for (const auto& entry : spec.itemOrder) identifiers.insert(entry.second.begin(), entry.second.end());
    return identifiers;
}

// The identifiers of the non-control items, each once.
void insertNonControlIdentifiers(std::set<std::string>& identifiers, std::span<const MenuBarItem> items) {
    for (const MenuBarItem& item : items) {
        if (!item.tag.isControlItem()) identifiers.insert(item.tag.tagIdentifier());
    }
}

}  // namespace

ProfileApplyState::ProfileApplyState(Dependencies dependencies)
    : store_(dependencies.store),
      batches_(dependencies.batches),
      resort_(dependencies.resort),
      log_(std::move(dependencies.log)) {}

const std::optional<ProfileLayoutSpec>& ProfileApplyState::activeProfileLayout() const {
    requireMainActor();
    return activeProfileLayout_;
}

const std::set<std::string>& ProfileApplyState::activeProfileItemIdentifiers() const {
    requireMainActor();
    return activeProfileItemIdentifiers_;
}

const std::set<std::string>& ProfileApplyState::profileSortedItemIdentifiers() const {
    requireMainActor();
    return profileSortedItemIdentifiers_;
}

bool ProfileApplyState::isApplyingProfileLayout() const {
    requireMainActor();
    return isApplyingProfileLayout_;
}

std::int64_t ProfileApplyState::profileApplyToken() const {
    requireMainActor();
    return profileApplyToken_;
}

const std::optional<ProfileApplySnapshot>& ProfileApplyState::priorProfileApplySnapshot() const {
    requireMainActor();
    return priorProfileApplySnapshot_;
}

void ProfileApplyState::armProfileApplyState(ApplySource source, const ProfileLayoutSpec& spec) {
    requireMainActor();
    if (source != ApplySource::profile) return;
    // The first apply gets 1. Raising the token takes ownership away from an earlier apply that is
    // still unwinding.
    ++profileApplyToken_;
    // Has to be filled before the sets below, which overwrite the same values. The sorted set is
    // not part of it, because an apply replaces that only on finishing.
    priorProfileApplySnapshot_ = ProfileApplySnapshot{
        .token = profileApplyToken_,
        .pinnedHidden = store_.pinnedHiddenBundleIDs().get(),
        .pinnedAlwaysHidden = store_.pinnedAlwaysHiddenBundleIDs().get(),
        .sectionOrder = store_.savedSectionOrder().get(),
        .profileLayout = activeProfileLayout_,
        .profileItemIdentifiers = activeProfileItemIdentifiers_,
    };
    store_.pinnedHiddenBundleIDs().set(spec.pinnedHidden);
    store_.pinnedAlwaysHiddenBundleIDs().set(spec.pinnedAlwaysHidden);
    store_.savedSectionOrder().set(spec.sectionOrder);
    isApplyingProfileLayout_ = true;
    activeProfileLayout_ = spec;
    activeProfileItemIdentifiers_ = itemIdentifiersOf(spec);
}

void ProfileApplyState::rollbackAbortedProfileApply(std::int64_t token) {
    requireMainActor();
    // A full commit has removed the snapshot, and a newer arm has moved the token on. With applies
    // 1 and 2 armed in turn, a rollback of 1 stops here and leaves the applying flag up for 2.
    if (token != profileApplyToken_ || !priorProfileApplySnapshot_ || priorProfileApplySnapshot_->token != token) {
        log_.debug("applyProfileLayout: cancelled apply no longer owns the armed profile state, skipping rollback");
        return;
    }
    // Emptying the member makes a second rollback with the same token stop at the check above.
    ProfileApplySnapshot restored = *std::exchange(priorProfileApplySnapshot_, std::nullopt);
    store_.pinnedHiddenBundleIDs().set(std::move(restored.pinnedHidden));
    store_.pinnedAlwaysHiddenBundleIDs().set(std::move(restored.pinnedAlwaysHidden));
    store_.savedSectionOrder().set(std::move(restored.sectionOrder));
    activeProfileLayout_ = std::move(restored.profileLayout);
    activeProfileItemIdentifiers_ = std::move(restored.profileItemIdentifiers);
    // The withheld commit stored this apply's pinned identifiers; the store gets the restored ones back.
    if (restored.pinnedIdentifiersWritten) store_.savePinnedBundleIDs();
    isApplyingProfileLayout_ = false;
    log_.info("applyProfileLayout: aborted apply rolled back in-memory profile state to the last committed profile");
}

void ProfileApplyState::rearmActiveProfileLayout(const ProfileLayoutSpec& spec) {
    requireMainActor();
    activeProfileLayout_ = spec;
    // Derived from the same spec as the layout, since the relaunch check uses both together. The
    // sorted set stays, so an identifier the edit added counts as an arrival once its item is
    // present, unless it was already sorted.
    activeProfileItemIdentifiers_ = itemIdentifiersOf(spec);
    log_.debug("rearmActiveProfileLayout: refreshed cached profile spec after active-profile update (" +
               std::to_string(activeProfileItemIdentifiers_.size()) + " item identifiers)");
}

void ProfileApplyState::commitProfileSectionOrder(ApplySource source) {
    requireMainActor();
    if (source != ApplySource::profile) return;
    store_.savePinnedBundleIDs();
    // The order is withheld because the bar does not yet match it. The snapshot stays, so the
    // apply can still be rolled back, and its flag tells the rollback to write the pinned
    // identifiers again.
    if (batches_.unfinishedMoveBatchObservedAt()) {
        log_.warning("Skipping the profile's saved section order write; the bulk apply left planned moves unenacted");
        if (priorProfileApplySnapshot_) priorProfileApplySnapshot_->pinnedIdentifiersWritten = true;
        return;
    }
    // From here the stored state is the profile's, so the snapshot has no more use.
    store_.saveSavedSectionOrder();
    priorProfileApplySnapshot_.reset();
}

void ProfileApplyState::recordProfileSortedItems(ApplySource source, std::span<const MenuBarItem> items) {
    requireMainActor();
    if (source != ApplySource::profile) return;
    // Replaces the set, where markProfileItemsSorted adds to it. If the profile names A, B and C
    // and the items hold only A and B, C counts as a late arrival when it appears.
    profileSortedItemIdentifiers_.clear();
    insertNonControlIdentifiers(profileSortedItemIdentifiers_, items);
}

void ProfileApplyState::markProfileItemsSorted(std::span<const MenuBarItem> items) {
    requireMainActor();
    // Items the profile does not name are added too; the arrival and relaunch checks test for
    // membership of the profile as well, so these have no effect there.
    if (activeProfileLayout_) insertNonControlIdentifiers(profileSortedItemIdentifiers_, items);
}

void ProfileApplyState::finishProfileApply(ApplySource source, std::span<const MenuBarItem> items) {
    requireMainActor();
    recordProfileSortedItems(source, items);
    // Lowering the flag lets detectProfileResortArrivals work again, by now against the new sorted
    // set.
    if (source == ApplySource::profile) isApplyingProfileLayout_ = false;
}

void ProfileApplyState::commitAndFinishProfileApply(ApplySource source, std::span<const MenuBarItem> items) {
    requireMainActor();
    // Finishing follows even when the commit withheld the order; otherwise the applying flag would
    // stay up and block arrival detection.
    commitProfileSectionOrder(source);
    finishProfileApply(source, items);
}

void ProfileApplyState::cancelProfileLayoutApply() {
    requireMainActor();
    clearProfileLayout();
    // Unlike forgetProfileLayout, this also takes the re-sort's batch lease away and ends the
    // applying state.
    batches_.revokeLease(LayoutBatchKind::profileResort);
    resort_.cancel();
    isApplyingProfileLayout_ = false;
}

void ProfileApplyState::forgetProfileLayout() {
    requireMainActor();
    clearProfileLayout();
    resort_.cancel();
}

// Has no main-actor check of its own; both callers make it first. With the identifiers empty,
// neither the arrival check nor the relaunch check finds anything.
void ProfileApplyState::clearProfileLayout() {
    activeProfileLayout_.reset();
    activeProfileItemIdentifiers_.clear();
    profileSortedItemIdentifiers_.clear();
}

}  // namespace vell
