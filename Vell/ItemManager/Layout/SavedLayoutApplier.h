#pragma once

#include "Platform/Concurrency/Clock.h"
#include "Platform/Concurrency/Task.h"
#include "Shared/Diagnostics/DiagLog.h"
#include "Vell/Foundation/ObservedProperty.h"
#include "Vell/ItemManager/ControlItems/ControlItemPair.h"
#include "Vell/ItemManager/Layout/ApplySource.h"
#include "Vell/ItemManager/Layout/ProfileLayoutSpec.h"
#include "Vell/ItemManager/Layout/SavedLayoutApplyRequest.h"
#include "Vell/ItemManager/Layout/SectionOrder.h"
#include "Vell/Items/MenuBarItem.h"
#include "Vell/Vocabulary/MenuBarSectionName.h"

#include <functional>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace vell {

class AdvancedSettings;
class ControlItemDiscovery;
class ControlItemMaintenance;
class LayoutBatches;
class LayoutStore;
class NewLeftmostItemRelocator;
class NotchOverflowEjections;
class Platform;
class ProfileApplyState;

// Restores the saved section layout over a cache pass's reading when item windows went away or the bar has drifted
// from it on two passes at most 30 s apart: a chain of checks, each a logged skip, then the saved order as one bulk
// profile-layout apply under a `savedRestore` lease. After a clean apply the trigger release shields no trigger
// holds go. Owned by the item manager. Main thread only.
class SavedLayoutApplier {
public:
    // What the applier takes from its owner, all of which outlive it.
    struct Dependencies {
        LayoutStore& store;
        DiagLog log;
        Platform& platform;
        const AdvancedSettings& advanced;
        LayoutBatches& batches;
        // The new-leftmost relocation, whose suppression holds every apply back.
        const NewLeftmostItemRelocator& newLeftmostItems;
        // The notch overflow's items waiting in the hidden section.
        const NotchOverflowEjections& notchOverflowEjections;
        // Whether a profile apply is in flight.
        const ProfileApplyState& profileApplyState;
        // The control items' windows, and their upkeep, which puts the own icon back.
        const ControlItemDiscovery& discovery;
        ControlItemMaintenance& maintenance;
        // Whether the owner has been started.
        std::function<bool()> isStarted;
        std::function<bool(Duration)> hasRecentMoveOperation;
        std::function<Task<bool>()> isAnyItemMenuOpen;
        // The tag identifiers of the items shown only for a while.
        std::function<std::set<std::string>()> temporarilyShownIdentifiers;
        // The triggers: the identifiers they control and their restoration shields.
        std::function<const std::set<std::string>&()> triggerControlledItemIdentifiers;
        std::function<const std::set<std::string>&()> restorationShields;
        std::function<void(const std::set<std::string>&)> clearRestorationShields;
        // The profile layout apply the saved order is dispatched as.
        std::function<Task<void>(ProfileLayoutSpec layout, ApplySource source, bool isAutomatic,
                                 bool skipsStartupSettlingWait, bool enforcesConcealedSectionOrder,
                                 std::function<bool()> isStillCurrent)>
            applyProfileLayout;
        std::function<Task<std::vector<MenuBarItem>>()> readActiveSpaceItems;
        // The parked-divider repair, as the profile apply tells it.
        std::function<void(std::string reason, const MenuBarItem& hiddenControlItem,
                           std::span<const MenuBarItem> items)>
            checkParkedHiddenControlItem;
    };

    explicit SavedLayoutApplier(Dependencies dependencies);
    SavedLayoutApplier(const SavedLayoutApplier&) = delete;
    SavedLayoutApplier& operator=(const SavedLayoutApplier&) = delete;

    // True when the apply was dispatched and has returned, false after every skip.
    Task<bool> applySavedLayout(SavedLayoutApplyRequest request);
    // Whether an item the saved order places stands in another section now: over the hideable, movable items no
    // trigger holds, with notch ejections waiting in the hidden section left alone while notch handling is on for
    // the active menu bar's screen. Changes nothing.
    bool savedLayoutDiverges(std::span<const MenuBarItem> items, const ControlItemPair& controlItems) const;
    // Whether a divergence was seen and waits for its confirmation on a later pass, during which no reading becomes
    // the saved order; a person's move forgets it, since what they placed is no drift to undo.
    bool isDivergencePending() const;
    void forgetPendingDivergence();
    // Makes the next dispatched apply enforce the order inside the concealed sections as well, as a section sort
    // asks; the first dispatch takes it, whether or not the apply then moves anything.
    void enforceConcealedSectionOrderOnNextApply();
    // Whether the next dispatch enforces that order; taking it disarms it.
    bool takeConcealedSectionOrderEnforcement();
    // The zero-width hidden section's warning, for the apply dispatched for `reason`.
    static std::string zeroWidthHiddenSectionMessage(std::string_view reason, const ControlItemPair& controlItems);

private:
    // The checks made before anything suspends, up to the circuit breaker.
    bool passesSavedLayoutPreflight(const SavedLayoutApplyRequest& request) const;
    // Why the apply goes on: item windows went away, or a divergence was confirmed; none otherwise.
    std::optional<std::string> savedLayoutApplyReason(const SavedLayoutApplyRequest& request);
    // False while the bar of a notched screen does not reach past the notch yet.
    bool isMenuBarGeometrySettledForSavedLayout(std::span<const MenuBarItem> items) const;
    // The saved order the bulk apply gets, trigger-held identifiers left out; none when nothing is left to apply.
    std::optional<SectionOrder> savedOrderToApply(const SavedLayoutApplyRequest& request) const;
    // True when the dividers forbid the apply: a hidden section of no width, dividers out of order (both with the
    // parked-divider repair), or items right of the hidden divider on several displays.
    Task<bool> refusesSavedLayoutDividers(const SavedLayoutApplyRequest& request, const std::string& reason,
                                          const SectionOrder& order);
    bool refusesZeroWidthHiddenSection(const SavedLayoutApplyRequest& request, const std::string& reason,
                                       const SectionOrder& order);
    // The bulk apply under a `savedRestore` lease and what follows it; false when the lease is refused.
    Task<bool> dispatchSavedLayout(SavedLayoutApplyRequest request, std::string reason, SectionOrder order);
    // Drops the shields of `shields` that a fresh reading lets go, once the bulk apply ended clean.
    Task<void> clearRestorationShieldsAfterCleanApply(std::set<std::string> shields, SectionOrder appliedOrder);
    // Whether a trigger holds the item of `identifier`, against the present items' base identifiers and
    // identifiers.
    bool isTriggerControlled(const std::string& identifier,
                             const std::unordered_set<std::string>& presentBaseIdentifiers,
                             const std::set<std::string>& presentIdentifiers) const;
    // Whether a clean apply may drop the restoration shield of `identifier`: the applied order places it and no
    // trigger holds it.
    bool mayClearRestorationShield(const std::string& identifier, const SectionOrder& appliedOrder,
                                   const std::unordered_set<std::string>& presentBaseIdentifiers,
                                   const std::set<std::string>& presentIdentifiers) const;

    const Dependencies dependencies_;
    // When the divergence waiting for its confirmation was first seen.
    std::optional<ContinuousInstant> pendingDivergenceObservedAt_;
    bool enforcesConcealedSectionOrderOnNextApply_ = false;
};

}  // namespace vell
