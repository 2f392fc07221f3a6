#include "Vell/ItemManager/MenuBarItemManager.h"

#include "Vell/ItemManager/CachePassState.h"

namespace vell {

Task<bool> MenuBarItemManager::didRelocateItems(CachePassState& pass) {
    const std::vector<WindowID> passWindowIDs = pass.passWindowIDs;
    const auto isSnapshotCurrent = [this, passWindowIDs] { return currentItemWindowIDs() == passWindowIDs; };
    auto relocatingNew = relocateNewLeftmostItems(pass.items, *pass.controlItems, pass.previousItemWindowIDs,
                                                  pass.windowIDsSeenBefore, isSnapshotCurrent);
    auto moved = co_await std::move(relocatingNew);
    if (moved == false) {
        auto relocatingPending = relocatePendingItems(pass.items, *pass.controlItems, isSnapshotCurrent);
        moved = co_await std::move(relocatingPending);
    }
    if (moved == false) co_return false;
    pass.startsFreshPass = true;
    co_return true;
}

}  // namespace vell
