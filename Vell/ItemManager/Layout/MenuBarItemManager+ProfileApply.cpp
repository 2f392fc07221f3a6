#include "Vell/ItemManager/MenuBarItemManager.h"

namespace vell {

// The phased moves are not here yet: the apply takes the profile's state and finishes with the cached items as
// the ones it saw, so that the profile's late arrivals are not taken for new ones over and over.
Task<void> MenuBarItemManager::applyProfileLayout(ProfileLayoutSpec layout, ApplySource source, bool isAutomatic,
                                                  bool skipsStartupSettlingWait, bool enforcesConcealedSectionOrder,
                                                  std::function<bool()> isStillCurrent) {
    static_cast<void>(isAutomatic);
    static_cast<void>(enforcesConcealedSectionOrder);
    if (!skipsStartupSettlingWait) co_await waitForStartupSettling();
    if (isStillCurrent && !isStillCurrent()) co_return;
    armProfileApplyState(source, layout);
    finishProfileApply(source, itemCache.get().managedItems());
}

}  // namespace vell
