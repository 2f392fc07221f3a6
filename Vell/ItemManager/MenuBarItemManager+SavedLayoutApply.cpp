/*
 * Answers each request with false, without reading it or moving an item.
 */
#include "Vell/ItemManager/MenuBarItemManager.h"

#include "Vell/ItemManager/SavedLayoutApplyRequest.h"

namespace vell {

Task<bool> MenuBarItemManager::applySavedLayout(SavedLayoutApplyRequest /*request*/) { co_return false; }

}  // namespace vell
