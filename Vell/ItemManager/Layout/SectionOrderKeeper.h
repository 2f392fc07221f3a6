#pragma once

#include "Platform/Concurrency/Task.h"
#include "Shared/Diagnostics/DiagLog.h"
#include "Vell/Foundation/ObservedProperty.h"
#include "Vell/ItemManager/ItemCache/ItemCache.h"
#include "Vell/ItemManager/Layout/ProfileLayoutSpec.h"
#include "Vell/ItemManager/Layout/SectionOrder.h"
#include "Vell/Vocabulary/MenuBarSectionName.h"

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace vell {

class ActiveProfileLayout;
class LayoutStore;
class MoveEngine;
class NotchOverflowEjections;
class Workspace;
struct MenuBarItemGroupSet;
template <class T>
class Observable;

// The saved section order as the item manager builds it from the item cache, keeps the stored groups together
// in it, sorts a section of it by name and hands it to the live sections; the order itself is the layout store's.
// Owned by the item manager. Main thread only.
class SectionOrderKeeper {
public:

    // What the keeper takes from its owner, all of which outlive it.
    struct Dependencies {
        LayoutStore& store;
        DiagLog log;
        // Where the items' applications are found, for the names a section is sorted by.
        Workspace& workspace;
        const ObservedProperty<ItemCache>& itemCache;
        MoveEngine& moves;
        // The hidden items ejected past the notch, which the order leaves out while they stay hidden.
        NotchOverflowEjections& notchOverflowEjections;
        // The identifiers the triggers control, and those they let go that a restoration shield still covers.
        std::function<const std::set<std::string>&()> triggerControlledItemIdentifiers;
        std::function<const std::set<std::string>&()> triggerLayoutRestorationItemIdentifiers;
        // The stored item groups and the active profile's layout, none until the owner has been started.
        std::function<const Observable<MenuBarItemGroupSet>*()> itemGroups;
        std::function<ActiveProfileLayout*()> profiles;
        // The profile layout apply, handed a layout of the saved order.
        std::function<Task<void>(ProfileLayoutSpec)> applySavedOrderLayout;
        // A full pass, with source processes, that nothing waits for.
        std::function<void()> startFullPass;
        // Makes the next saved-layout apply enforce the order inside the concealed sections.
        std::function<void()> enforceConcealedSectionOrderOnNextSavedApply;
        // Leaves the decision on the saved order to a later pass, whose items' owners are known.
        std::function<void()> deferSavedOrderDecision;
    };

    explicit SectionOrderKeeper(Dependencies dependencies);
    SectionOrderKeeper(const SectionOrderKeeper&) = delete;
    SectionOrderKeeper& operator=(const SectionOrderKeeper&) = delete;

    // The live order of every section with the saved entries of items that are not live kept beside their saved
    // neighbours. Prunes the refused moves past their cooldown and the ejected items no longer hidden.
    SectionOrder buildSectionOrder(const ItemCache& cache);
    // Builds the order from the item cache, keeps groups together, and stores, writes and logs it when it
    // changed; skipped while more than half of more than 3 items have no known source process.
    void saveSectionOrder();
    // `order` with the members of every stored group gathered into one section and side by side there: of its
    // visible, hidden and always-hidden entries, each is written back (one the repair emptied as an empty list);
    // other keys stay. Unchanged without groups of two or more, without those entries, or when already in shape.
    SectionOrder applyingGroupContiguity(const SectionOrder& order) const;
    // Stores the saved order with the groups made contiguous and applies it, without trigger-controlled entries,
    // to the live sections.
    Task<void> applyGroupOrderToLiveSections();
    // Sorts one section by display name, case-insensitively and stably, keeping closed applications' entries
    // beside their neighbours; stores it and hands it to the active profile, else arms the concealed-order flag
    // and starts a full pass. The section's new list, or none when there is nothing to sort or the profile
    // would not take it.
    std::optional<std::vector<std::string>> sortSection(MenuBarSectionName section);
    // Whether an item takes part in the saved order, with the sets of the managed items in the item cache and the
    // trigger sets made anew.
    bool isSortCandidate(const MenuBarItem& item) const;

private:
    // What the saved order is built of in one operation, computed afresh each time.
    struct Inputs;
    Inputs sectionOrderInputs(const ItemCache& cache, bool storeEjected);
    void storeSavedSectionOrder(SectionOrder order);
    // The trigger-controlled identifiers with the shielded ones.
    std::set<std::string> triggerIdentifiers() const;

    LayoutStore& store_;
    DiagLog log_;
    Workspace& workspace_;
    const ObservedProperty<ItemCache>& itemCache_;
    MoveEngine& moves_;
    NotchOverflowEjections& notchOverflowEjections_;
    std::function<const std::set<std::string>&()> triggerControlledItemIdentifiers_;
    std::function<const std::set<std::string>&()> triggerLayoutRestorationItemIdentifiers_;
    std::function<const Observable<MenuBarItemGroupSet>*()> itemGroups_;
    std::function<ActiveProfileLayout*()> profiles_;
    std::function<Task<void>(ProfileLayoutSpec)> applySavedOrderLayout_;
    std::function<void()> startFullPass_;
    std::function<void()> enforceConcealedSectionOrderOnNextSavedApply_;
    std::function<void()> deferSavedOrderDecision_;
};

}  // namespace vell
