#pragma once

#include "Platform/Concurrency/Task.h"
#include "Shared/Diagnostics/DiagLog.h"
#include "Vell/Foundation/ObservedProperty.h"
#include "Vell/ItemManager/ControlItems/ControlItemPair.h"
#include "Vell/ItemManager/ItemCache/ItemCache.h"
#include "Vell/ItemManager/Layout/LayoutSolver+Leftmost.h"
#include "Vell/Items/MenuBarItem.h"

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace vell {

class Bridging;
class ControlItemDiscovery;
class ControlItemMaintenance;
class LayoutStore;
class NewItemsPlacer;

// The relocation of an item found left of the hidden divider, which a cache
// pass runs: the own icon and a system item that must stay visible go right of
// the hidden divider, a new item to the new-items destination; while the bar
// settles, only the own icon. It keeps the layout store's known identifiers as
// it goes. Owned by the item manager. Main thread only.
class NewLeftmostItemRelocator {
public:
    // What the relocator takes from its owner, all of which outlive it.
    struct Dependencies {
        LayoutStore& store;
        DiagLog log;
        const Bridging& bridging;
        // The item cache as the last published pass saw it.
        const ObservedProperty<ItemCache>& itemCache;
        const NewItemsPlacer& newItems;
        // Which items are the owner's own spacers; the control items' upkeep, which
        // puts the own icon back right of the hidden divider and makes the automatic
        // moves, with their stale and failure lines and the report of a failure.
        const ControlItemDiscovery& discovery;
        ControlItemMaintenance& maintenance;
        // Whether the owner has been started.
        std::function<bool()> isStarted;
        // Whether the bar is settling.
        std::function<bool()> isSettling;
    };

    explicit NewLeftmostItemRelocator(Dependencies dependencies);
    NewLeftmostItemRelocator(const NewLeftmostItemRelocator&) = delete;
    NewLeftmostItemRelocator& operator=(const NewLeftmostItemRelocator&) = delete;

    // One run, at most one move: false when no move got past its begin check,
    // true when a move completed, none when a begun move failed or was
    // superseded. `previousWindowIDs` and `recentWindowIDs` are the item windows
    // the pass already knew; `moveGate` answers whether its reading is still
    // current.
    Task<std::optional<bool>> relocateNewLeftmostItems(std::vector<MenuBarItem> items, ControlItemPair controlItems,
                                                       std::vector<WindowID> previousWindowIDs,
                                                       std::set<WindowID> recentWindowIDs,
                                                       std::function<bool()> moveGate);

    // While the next run is suppressed it marks the items known and moves none,
    // then lifts the suppression. Suppressed at set-up when no item is known yet
    // (a first launch, or the stored identifiers lost), else lifted; suppressed by
    // the layout reset's wipe and lifted once the reset has read the bar again.
    // No saved-layout apply runs while it holds.
    void suppressNextRelocationIfNothingIsKnown();
    void suppressNextRelocation();
    void liftSuppression();
    bool isNextRelocationSuppressed() const;

private:
    LayoutSolver::LeftmostMove planLeftmostMove(const std::vector<MenuBarItem>& items,
                                                const ControlItemPair& controlItems, const Rect& hiddenFrame,
                                                std::vector<WindowID> previousWindowIDs,
                                                std::set<WindowID> recentWindowIDs) const;
    Task<std::optional<bool>> relocateNewItem(MenuBarItem item, std::string identifierToMark,
                                              ControlItemPair controlItems, std::vector<MenuBarItem> items,
                                              std::function<bool()> moveGate);
    // Marks every item that is not a divider and whose owner is known, and writes
    // the set.
    void markItemsKnown(const std::vector<MenuBarItem>& items);

    LayoutStore& store_;
    DiagLog log_;
    const Bridging& bridging_;
    const ObservedProperty<ItemCache>& itemCache_;
    const NewItemsPlacer& newItems_;
    const ControlItemDiscovery& discovery_;
    ControlItemMaintenance& maintenance_;
    std::function<bool()> isStarted_;
    std::function<bool()> isSettling_;
    bool isNextRelocationSuppressed_ = false;
};

}  // namespace vell
