#pragma once

#include "Platform/Defaults/UserDefaults.h"
#include "Shared/Diagnostics/DiagLog.h"
#include "Vell/Foundation/ObservedProperty.h"
#include "Vell/ItemManager/Layout/NewItemsPlacement.h"
#include "Vell/ItemManager/Layout/PendingReturnDestinations.h"
#include "Vell/ItemManager/Layout/SectionOrder.h"

#include <functional>
#include <map>
#include <set>
#include <string>

namespace vell {

// The layout the item manager keeps across launches in the user defaults: the identifiers of the items it has
// seen, the bundle identifiers pinned to the hidden and always-hidden sections, the pending relocations with the
// return destinations of temporarily shown items, the saved section order and where new items go. It owns these
// values; the item manager reads and changes them through it and has each written back whole. Main thread only.
class LayoutStore {
public:
    // What the store takes from its owner, all of which outlive it.
    struct Dependencies {
        UserDefaults& defaults;
        DiagLog log;
        // The names the running Control Center processes are shown under, by which a saved order may name items.
        std::function<std::set<std::string>()> controlCenterDisplayNames;
    };

    explicit LayoutStore(Dependencies dependencies);
    LayoutStore(const LayoutStore&) = delete;
    LayoutStore& operator=(const LayoutStore&) = delete;

    // Loaded once at set-up in this order: known identifiers, pinned bundle identifiers, pending relocations,
    // saved section order, new-items placement. A load takes a key only when it holds the stored form
    // throughout, through the value's setter; a key absent or of another shape leaves the value as it is,
    // unlogged and unwritten. A save writes the whole current value and never reads the store first.
    void loadKnownItemIdentifiers();
    void saveKnownItemIdentifiers();
    void loadPinnedBundleIDs();
    void savePinnedBundleIDs();
    void loadPendingRelocations();
    void savePendingRelocations();
    // Canonicalises and prunes the stored order; writes it back, logging how many entries went, only when that
    // changed it.
    void loadSavedSectionOrder();
    // Writes the saved section order as it stands.
    void saveSavedSectionOrder();
    // Falls back to the legacy section key, without writing, when the stored record is absent or undecodable.
    void loadNewItemsPlacement();
    // The legacy section key first, then the record, removed when it cannot be encoded.
    void saveNewItemsPlacement();

    // The values, observed where they are shown or acted on; read-only to whoever holds the store const.
    ObservedProperty<std::set<std::string>>& knownItemIdentifiers() { return knownItemIdentifiers_; }
    ObservedProperty<std::set<std::string>>& pinnedHiddenBundleIDs() { return pinnedHiddenBundleIDs_; }
    const ObservedProperty<std::set<std::string>>& pinnedHiddenBundleIDs() const { return pinnedHiddenBundleIDs_; }
    ObservedProperty<std::set<std::string>>& pinnedAlwaysHiddenBundleIDs() { return pinnedAlwaysHiddenBundleIDs_; }
    const ObservedProperty<std::set<std::string>>& pinnedAlwaysHiddenBundleIDs() const {
        return pinnedAlwaysHiddenBundleIDs_;
    }
    ObservedProperty<std::map<std::string, std::string>>& pendingRelocations() { return pendingRelocations_; }
    ObservedProperty<PendingReturnDestinations>& pendingReturnDestinations() { return pendingReturnDestinations_; }
    ObservedProperty<SectionOrder>& savedSectionOrder() { return savedSectionOrder_; }
    const ObservedProperty<SectionOrder>& savedSectionOrder() const { return savedSectionOrder_; }
    ObservedProperty<NewItemsPlacement>& newItemsPlacement() { return newItemsPlacement_; }
    const ObservedProperty<NewItemsPlacement>& newItemsPlacement() const { return newItemsPlacement_; }

private:
    UserDefaults& defaults_;
    DiagLog log_;
    std::function<std::set<std::string>()> controlCenterDisplayNames_;

    ObservedProperty<std::set<std::string>> knownItemIdentifiers_{{}};
    ObservedProperty<std::set<std::string>> pinnedHiddenBundleIDs_{{}};
    ObservedProperty<std::set<std::string>> pinnedAlwaysHiddenBundleIDs_{{}};
    ObservedProperty<std::map<std::string, std::string>> pendingRelocations_{{}};
    ObservedProperty<PendingReturnDestinations> pendingReturnDestinations_{{}};
    ObservedProperty<SectionOrder> savedSectionOrder_{{}};
    ObservedProperty<NewItemsPlacement> newItemsPlacement_{{}};
};

}  // namespace vell
