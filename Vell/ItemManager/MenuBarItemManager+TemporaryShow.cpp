/*
 * Logs one request to show an item temporarily, with its button, its display or the word none, and
 * whether a pause was asked for, then completes without awaiting anything.
 */
#include "Vell/ItemManager/MenuBarItemManager.h"

#include "Vell/ItemManager/ClickButton.h"

namespace vell {

Task<void> MenuBarItemManager::temporarilyShow(MenuBarItem item, std::uint32_t button,
                                               std::optional<DisplayID> displayID, bool skipClickPause) {
    log_.info("temporarilyShow: " + item.logDescription() + " with " +
              std::string(ClickButton::forButton(button).logName) + " on display " +
              (displayID ? std::to_string(*displayID) : std::string("none")) +
              (skipClickPause ? ", without pause" : ", with pause"));
    co_return;
}

}  // namespace vell
