/*
 * Keeps the in-memory profile state in step with an apply. Arming raises a token, takes a snapshot
 * of the old state and puts the new profile in place; the apply then either commits to the store
 * or, when aborted, rolls back to the snapshot. The token ties a snapshot to its apply, so an
 * older run cannot undo a newer one. Saved-order applies pass through the same calls but leave
 * this state alone.
 */
#include "Vell/ItemManager/MenuBarItemManager.h"
#include "Vell/ItemManager/Layout/LayoutBatches.h"
#include "Vell/ItemManager/Layout/ProfileResort.h"

namespace vell {

namespace {

std::set<std::string> itemIdentifiersOf(const ProfileLayoutSpec& spec) {
    std::set<std::string> identifiers;
    for (const auto& entry : spec.itemOrder) identifiers.insert(entry.second.begin(), entry.second.end());
    return identifiers;
}

}  // namespace

void MenuBarItemManager::armProfileApplyState(ApplySource source, const ProfileLayoutSpec& spec) {
    if (source != ApplySource::profile) return;
    // Raised before the snapshot is taken, so that the snapshot carries the new token.
    profileApplyToken.set(profileApplyToken.get() + 1);
    // Has to come before the setters below, which overwrite the values a rollback needs.
    priorProfileApplySnapshot.set(ProfileApplySnapshot{
        .token = profileApplyToken.get(),
        .pinnedHidden = pinnedHiddenBundleIDs.get(),
        .pinnedAlwaysHidden = pinnedAlwaysHiddenBundleIDs.get(),
        .sectionOrder = savedSectionOrder.get(),
        .profileLayout = activeProfileLayout.get(),
        .profileItemIdentifiers = activeProfileItemIdentifiers.get(),
    });
    pinnedHiddenBundleIDs.set(spec.pinnedHidden);
    pinnedAlwaysHiddenBundleIDs.set(spec.pinnedAlwaysHidden);
    savedSectionOrder.set(spec.sectionOrder);
    isApplyingProfileLayout.set(true);
    activeProfileLayout.set(spec);
    activeProfileItemIdentifiers.set(itemIdentifiersOf(spec));
}

void MenuBarItemManager::rollbackAbortedProfileApply(std::int64_t token) {
    const auto& snapshot = priorProfileApplySnapshot.get();
    // If apply 7 is overtaken by apply 8, the current token is 8, and a late rollback of 7 leaves
    // the state to 8. The applying flag stays up too, as it now belongs to the newer apply.
    if (token != profileApplyToken.get() || !snapshot || snapshot->token != token) {
        log_.debug("applyProfileLayout: cancelled apply no longer owns the armed profile state, skipping rollback");
        return;
    }
    // A copy, because the reference above points into the field that is cleared further down.
    ProfileApplySnapshot restored = *snapshot;
    pinnedHiddenBundleIDs.set(std::move(restored.pinnedHidden));
    pinnedAlwaysHiddenBundleIDs.set(std::move(restored.pinnedAlwaysHidden));
    savedSectionOrder.set(std::move(restored.sectionOrder));
    activeProfileLayout.set(std::move(restored.profileLayout));
    activeProfileItemIdentifiers.set(std::move(restored.profileItemIdentifiers));
    // The withheld commit stored this apply's pinned identifiers; the store gets the restored ones back.
    if (restored.pinnedIdentifiersWritten) layout_->savePinnedBundleIDs();
    priorProfileApplySnapshot.set(std::nullopt);
    isApplyingProfileLayout.set(false);
    log_.info("applyProfileLayout: aborted apply rolled back in-memory profile state to the last committed profile");
}

// Swaps in the new specification without raising the token or taking a snapshot; the pins and the
// saved section order stay as they are.
void MenuBarItemManager::rearmActiveProfileLayout(const ProfileLayoutSpec& spec) {
    activeProfileLayout.set(spec);
    activeProfileItemIdentifiers.set(itemIdentifiersOf(spec));
    log_.debug("rearmActiveProfileLayout: refreshed cached profile spec after active-profile update (" +
               std::to_string(activeProfileItemIdentifiers.get().size()) + " item identifiers)");
}

void MenuBarItemManager::commitProfileSectionOrder(ApplySource source) {
    if (source != ApplySource::profile) return;
    // The pins are written even when moves were left undone; only the section order waits for a
    // complete batch.
    layout_->savePinnedBundleIDs();
    if (layoutBatches_->unfinishedMoveBatchObservedAt()) {
        log_.warning("Skipping the profile's saved section order write; the bulk apply left planned moves unenacted");
        // The snapshot stays so that a rollback is still possible, and the mark tells it to write
        // the old pins back. The check is needed because the lambda dereferences the snapshot.
        if (priorProfileApplySnapshot.get()) {
            priorProfileApplySnapshot.modify([](auto& snapshot) { snapshot->pinnedIdentifiersWritten = true; });
        }
        return;
    }
    layout_->saveSavedSectionOrder();
    // Without its snapshot, this apply can no longer be rolled back.
    priorProfileApplySnapshot.set(std::nullopt);
}

// Replaces the earlier set, so an empty span clears it.
void MenuBarItemManager::recordProfileSortedItems(ApplySource source, std::span<const MenuBarItem> items) {
    if (source != ApplySource::profile) return;
    std::set<std::string> sorted;
    for (const MenuBarItem& item : items) {
        if (!item.tag.isControlItem()) sorted.insert(item.tag.tagIdentifier());
    }
    profileSortedItemIdentifiers.set(std::move(sorted));
}

void MenuBarItemManager::finishProfileApply(ApplySource source, std::span<const MenuBarItem> items) {
    recordProfileSortedItems(source, items);
    if (source == ApplySource::profile) isApplyingProfileLayout.set(false);
}

void MenuBarItemManager::commitAndFinishProfileApply(ApplySource source, std::span<const MenuBarItem> items) {
    commitProfileSectionOrder(source);
    finishProfileApply(source, items);
}

// Drops the cached profile but leaves the pins, the saved section order and any snapshot
// untouched.
void MenuBarItemManager::cancelProfileLayoutApply() {
    activeProfileLayout.set(std::nullopt);
    activeProfileItemIdentifiers.set({});
    profileSortedItemIdentifiers.set({});
    // With the lease revoked first, a re-sort that wakes up finds it is no longer current and
    // neither applies nor releases anything.
    layoutBatches_->revokeLease(LayoutBatchKind::profileResort);
    profileResort_->cancel();
    isApplyingProfileLayout.set(false);
}

void MenuBarItemManager::endRestoringItemOrder() {
    isRestoringItemOrder.set(false);
    isRestoringItemOrderTimestamp.set(std::nullopt);
}

void MenuBarItemManager::clearBulkApplyInProgress() { isBulkApplyInProgress.set(false); }

}  // namespace vell
