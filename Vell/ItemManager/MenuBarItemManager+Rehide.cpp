#include "Vell/ItemManager/MenuBarItemManager.h"

#include <string>

namespace vell {

namespace {

std::string flagText(bool flag) { return flag ? "true" : "false"; }

}  // namespace

// So far only its opening: the checks before it decides whether the items may go back.
Task<void> MenuBarItemManager::rehideTemporarilyShownItems(bool force, bool isCalledFromTemporarilyShow) {
    if (!appState.get()) {
        log_.error("Missing AppState, so not rehiding");
        co_return;
    }
    if (temporarilyShownItemContexts.get().empty()) co_return;
    log_.debug("rehideTemporarilyShownItems: started (force=" + flagText(force) +
               ", isCalledFromTemporarilyShow=" + flagText(isCalledFromTemporarilyShow) + ")");
}

}  // namespace vell
