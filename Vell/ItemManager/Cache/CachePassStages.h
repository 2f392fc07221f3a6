#pragma once

#include "Platform/Concurrency/Task.h"
#include "Vell/ItemManager/Common/MoveResult.h"
#include "Vell/ItemManager/ControlItems/ControlItemPair.h"
#include "Vell/Items/MenuBarItem.h"

#include <functional>
#include <vector>

namespace vell {

struct SavedLayoutApplyRequest;

// The stages of a cache pass that may move items and that the item manager runs for it: the saved-layout apply
// and the notch overflow. Main thread only.
class CachePassStages {
public:
    // The saved-layout apply; true when it dispatched moves.
    virtual Task<bool> applySavedLayout(SavedLayoutApplyRequest request) = 0;
    // The notch-overflow rebalance over the pass's reading.
    virtual Task<MoveResult> rebalanceNotchOverflow(std::vector<MenuBarItem> items, ControlItemPair controlItems,
                                                    std::function<bool()> isStillCurrent) = 0;

protected:
    ~CachePassStages() = default;
};

}  // namespace vell
