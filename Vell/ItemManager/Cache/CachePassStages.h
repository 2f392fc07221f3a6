#pragma once

#include "Platform/Concurrency/Task.h"
#include "Vell/ItemManager/Cache/MoveResult.h"
#include "Vell/ItemManager/ControlItems/ControlItemPair.h"
#include "Vell/Items/MenuBarItem.h"

#include <functional>
#include <span>
#include <vector>

namespace vell {

struct CachePassState;
struct SavedLayoutApplyRequest;

// The stages of a cache pass that other parts of the item manager own, as the pass calls them in its fixed
// order: the divider lookup, the source-process baselines and seeds, the relaunched and newly arrived
// profile items, the saved-layout apply and the notch overflow. The item manager implements them. Main thread only.
class CachePassStages {
public:
    // The dividers among the pass's items and what follows from finding them or not; false when the pass ends.
    virtual bool findControlItems(CachePassState& pass) = 0;
    // The reading's items given the source processes of their windows' baselines while those seeds still hold.
    virtual void restoreSourcePIDBaselines(CachePassState& pass) = 0;
    // The resolved items of the windows the last pass that found its dividers stood for become known items.
    virtual void markPreviouslyCachedItemsKnown(const CachePassState& pass) = 0;
    // After a publication: the seeds kept, refreshed and written when they changed.
    virtual void refreshSourcePIDSeeds(const CachePassState& pass) = 0;
    // The sorted items of the active profile back under a fresh window outside their section become unsorted.
    virtual void markRelaunchedProfileItemsUnsorted(const CachePassState& pass) = 0;
    // A profile re-sort for the items of the active profile in the reading that are not sorted yet.
    virtual void detectProfileResortArrivals(std::span<const MenuBarItem> items) = 0;
    // The saved-layout apply; true when it dispatched moves.
    virtual Task<bool> applySavedLayout(SavedLayoutApplyRequest request) = 0;
    // The notch-overflow rebalance over the pass's reading.
    virtual Task<MoveResult> rebalanceNotchOverflow(std::vector<MenuBarItem> items, ControlItemPair controlItems,
                                                    std::function<bool()> isStillCurrent) = 0;

protected:
    ~CachePassStages() = default;
};

}  // namespace vell
