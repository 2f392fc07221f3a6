/*
 * Runs the relocation stages of a cache pass in order: new leftmost items first, pending ones only
 * if that stage answers false. After a move, startsFreshPass is set, since the items read earlier
 * no longer match the menu bar. pass.controlItems must hold a value.
 */
#include "Vell/ItemManager/MenuBarItemManager.h"

#include "Vell/ItemManager/CachePassState.h"

namespace vell {

Task<bool> MenuBarItemManager::didRelocateItems(CachePassState& pass) {
    auto relocatingNew =
        relocateNewLeftmostItems(pass.items, *pass.controlItems, pass.previousItemWindowIDs, pass.windowIDsSeenBefore,
                                 snapshotPreflight("new-item relocation move preflight", pass.baseline));
    auto moved = co_await std::move(relocatingNew);
    if (moved == false) {
        auto relocatingPending = relocatePendingItems(
            pass.items, *pass.controlItems, snapshotPreflight("pending-item relocation move preflight", pass.baseline));
        moved = co_await std::move(relocatingPending);
    }
    if (moved == false) co_return false;
    pass.startsFreshPass = true;
    co_return true;
}

}  // namespace vell
