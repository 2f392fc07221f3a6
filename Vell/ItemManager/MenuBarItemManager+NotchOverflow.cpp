#include "Vell/ItemManager/MenuBarItemManager.h"

namespace vell {

Task<MoveResult> MenuBarItemManager::rebalanceNotchOverflow(std::vector<MenuBarItem> /*items*/,
                                                            ControlItemPair /*controlItems*/,
                                                            std::function<bool()> /*movePreflight*/) {
    co_return MoveResult::noMove;
}

}  // namespace vell
