/*
 * Activates a menu bar item by the first means that suits its state. An item whose window is on no
 * display is shown temporarily; an Electron app's item is pressed through accessibility; the rest,
 * and those whose press fails, get a click through the clicker.
 */
#include "Vell/ItemManager/MenuBarItemManager.h"

#include "Platform/Concurrency/MainActor.h"
#include "Platform/Platform.h"
#include "Vell/ItemManager/Clicks/ItemClicker.h"
#include "Vell/ItemManager/Common/EventError.h"
#include "Vell/Items/MenuBarItemReader.h"

namespace vell {

Task<ClickReactionVerifier::Reaction> MenuBarItemManager::click(MenuBarItem item, std::uint32_t button,
                                                                bool skipInputPause, int maxAttempts) {
    co_return co_await clicker_->click(std::move(item), button, skipInputPause, maxAttempts);
}

Task<void> MenuBarItemManager::activateItem(MenuBarItem item, std::optional<DisplayID> displayID) {
    requireMainActor();
    if (!reader_.bridging().isWindowOnAnyDisplay(item.windowID)) {
        co_await temporarilyShow(item, 0, displayID, false);
        co_return;
    }
    // The press is tried only for Electron items, and a press that returns false falls through to
    // the click below.
    if (isElectronAppItem(platform_.workspace(), item) && pressItemViaAccessibility(item, reader_.bridging())) {
        log_.info("Activated " + item.logDescription() + " via AX press");
        co_return;
    }
    std::exception_ptr failure;
    try {
        co_await click(item, 0, false, 3);
    } catch (...) {
        failure = std::current_exception();
    }
    // The click's failure ends here in the log, so callers can't tell from this method that it
    // failed.
    if (failure) log_.error("Failed to activate " + item.logDescription() + ": " + errorDescription(failure));
}

bool MenuBarItemManager::isElectronAppItem(Workspace& workspace, const MenuBarItem& item) {
    return ItemClicker::isElectronAppItem(workspace, item);
}

bool MenuBarItemManager::pressItemViaAccessibility(const MenuBarItem& item, const Bridging& bridging) {
    return ItemClicker::pressItemViaAccessibility(item, bridging);
}

}  // namespace vell
