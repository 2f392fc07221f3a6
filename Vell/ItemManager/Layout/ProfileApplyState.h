#pragma once

#include "Platform/Concurrency/Clock.h"
#include "Shared/Diagnostics/DiagLog.h"
#include "Vell/Foundation/ObservedProperty.h"
#include "Vell/ItemManager/Layout/ApplySource.h"
#include "Vell/ItemManager/Layout/ProfileApplySnapshot.h"
#include "Vell/ItemManager/Layout/ProfileLayoutSpec.h"
#include "Vell/Items/MenuBarItem.h"
#include "Vell/Vocabulary/MenuBarSectionName.h"

#include <cstdint>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <vector>

namespace vell {

class LayoutBatches;
class LayoutStore;
class ProfileResort;
struct ControlItemPair;

// The active profile's layout as the item manager holds it between applies: the layout and the items it names,
// the items an apply has sorted, and the state a profile apply arms under its token, with the snapshot of what
// was in force before, so that an aborted apply can be rolled back and a finished one committed; and whether an
// apply restores the item order or runs its bulk batch of moves, which other layout work reads. It also tells
// the profile re-sort when items of the profile arrive or come back out of place. Owned by the item manager.
// Main thread only.
class ProfileApplyState {
public:
    // What the state takes from its owner, all of which outlive it.
    struct Dependencies {
        // The pinned identifiers and the saved section order an apply takes over, and where they are written.
        LayoutStore& store;
        LayoutBatches& batches;
        ProfileResort& resort;
        DiagLog log;
    };

    explicit ProfileApplyState(Dependencies dependencies);
    ProfileApplyState(const ProfileApplyState&) = delete;
    ProfileApplyState& operator=(const ProfileApplyState&) = delete;

    // The active profile's layout, none without one, and the identifiers its item order names.
    const std::optional<ProfileLayoutSpec>& activeProfileLayout() const;
    const std::set<std::string>& activeProfileItemIdentifiers() const;
    // The items of the profile an apply, or the bar at start-up, has put in place.
    const std::set<std::string>& profileSortedItemIdentifiers() const;
    bool isApplyingProfileLayout() const;
    // Rises with each armed apply; a run owns the armed state while the token is its own.
    std::int64_t profileApplyToken() const;
    const std::optional<ProfileApplySnapshot>& priorProfileApplySnapshot() const;

    // Each operation that takes a source does nothing for `savedOrder`.
    //
    // Takes over the spec's pinned identifiers, section order (in memory only), layout and items under a new
    // token, keeping what was in force as the snapshot of that token.
    void armProfileApplyState(ApplySource source, const ProfileLayoutSpec& spec);
    // Puts the snapshot back, but only for the apply that still owns it: `token` is the current one and the
    // snapshot's.
    void rollbackAbortedProfileApply(std::int64_t token);
    // Replaces the cached layout and items of the active profile after it was edited; nothing else, no apply.
    void rearmActiveProfileLayout(const ProfileLayoutSpec& spec);
    // Writes the pinned identifiers, and the section order unless the last batch left planned moves unenacted;
    // writing the order commits the apply, which can then no longer be rolled back.
    void commitProfileSectionOrder(ApplySource source);
    // The non-control items as the apply last saw them become the profile's sorted items.
    void recordProfileSortedItems(ApplySource source, std::span<const MenuBarItem> items);
    // With an active profile layout, the non-control items join the profile's sorted items.
    void markProfileItemsSorted(std::span<const MenuBarItem> items);
    // Ends an apply without committing, or committing first.
    void finishProfileApply(ApplySource source, std::span<const MenuBarItem> items);
    void commitAndFinishProfileApply(ApplySource source, std::span<const MenuBarItem> items);
    // Drops the active profile's layout state after the profile was deleted, stopping a re-sort in flight at its
    // next check; the snapshot, the pinned identifiers and the saved order stay.
    void cancelProfileLayoutApply();
    // Drops the active profile's layout, its items and its sorted items, cancelling a re-sort in flight; for the
    // layout reset, which forgets the remembered layout.
    void forgetProfileLayout();

    // The flags of a running apply (ProfileApplyState+RunFlags.cpp).
    //
    // The restore of the item order a profile apply runs, from its start (when it began) to its end, during which
    // no reading becomes the saved order and other layout work stands aside.
    void beginRestoringItemOrder();
    void endRestoringItemOrder();
    bool isRestoringItemOrder() const;
    const ObservedProperty<std::optional<WallInstant>>& itemOrderRestoreStart() const;
    // The bulk batch of moves of a profile apply, during which the move engine leaves the pointer where the batch
    // put it and other layout work stands aside.
    void beginBulkApply();
    void clearBulkApplyInProgress();
    const ObservedProperty<bool>& isBulkApplyInProgress() const;
    // Raises the bulk-apply flag for another batch of moves that keeps the pointer to itself (the rehide of
    // temporarily shown items), and puts it back as it was however that batch ends.
    class BulkApplyRaised {
    public:
        explicit BulkApplyRaised(ProfileApplyState& state);
        ~BulkApplyRaised();
        BulkApplyRaised(const BulkApplyRaised&) = delete;
        BulkApplyRaised& operator=(const BulkApplyRaised&) = delete;

    private:
        ProfileApplyState& state_;
        const bool before_;
    };

    // The relaunched-item check of a cache pass (ProfileApplyState+RelaunchedItems.cpp).
    //
    // The section an item lies wholly in, by the dividers' frames; none for an item that straddles a divider.
    static std::optional<MenuBarSectionName> sectionKey(const MenuBarItem& item, double hiddenMinX, double hiddenMaxX,
                                                        const std::optional<Rect>& alwaysHiddenBounds);
    // With an active profile layout and a previous authoritative pass (`previousWindowIDs`): the sorted items of
    // the profile that came back under a fresh window outside the section the profile gives them are no longer
    // sorted, so that the profile re-sort after the publication takes them up again.
    void markRelaunchedProfileItemsUnsorted(std::span<const MenuBarItem> items,
                                            std::span<const WindowID> previousWindowIDs,
                                            const ControlItemPair& controlItems);

    // Late arrivals after a publication (ProfileApplyState+ResortArrivals.cpp).
    //
    // The identifiers of the present items with a known source process that `activeIdentifiers` holds and
    // `sortedIdentifiers` does not. The application's own spacers count; other spacers and the control items do
    // not, nor Control Center's module titles (and "BentoBox…") outside Control Center.
    static std::set<std::string> profileResortArrivals(std::span<const MenuBarItem> items,
                                                       const std::set<std::string>& activeIdentifiers,
                                                       const std::set<std::string>& sortedIdentifiers);
    // Unless a re-sort is pending or a profile layout is being applied, schedules a profile re-sort for the items
    // of the active profile in the reading that are not sorted yet.
    void detectProfileResortArrivals(std::span<const MenuBarItem> items);

private:
    void clearProfileLayout();

    LayoutStore& store_;
    LayoutBatches& batches_;
    ProfileResort& resort_;
    const DiagLog log_;

    std::optional<ProfileLayoutSpec> activeProfileLayout_;
    std::set<std::string> activeProfileItemIdentifiers_;
    std::set<std::string> profileSortedItemIdentifiers_;
    bool isApplyingProfileLayout_ = false;
    std::int64_t profileApplyToken_ = 0;
    std::optional<ProfileApplySnapshot> priorProfileApplySnapshot_;
    ObservedProperty<std::optional<WallInstant>> itemOrderRestoreStart_{std::nullopt};
    ObservedProperty<bool> isBulkApplyInProgress_{false};
};

}  // namespace vell
