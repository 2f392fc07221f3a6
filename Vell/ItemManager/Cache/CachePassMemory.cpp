/*
 * Clears the remembered windows, so the next pass starts with empty previous-window lists.
 */
#include "Vell/ItemManager/Cache/CachePassMemory.h"

namespace vell {

void CachePassMemory::resetCachedWindowState() {
    cachedItemWindowIDs.clear();
    cachedCloneWindowIDs.clear();
    cachedControlCenterGenericWindowIDs.clear();
}

}  // namespace vell
