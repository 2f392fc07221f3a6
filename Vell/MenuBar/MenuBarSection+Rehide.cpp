#include "Vell/MenuBar/MenuBarSection.h"

#include "Platform/Concurrency/RunLoop.h"
#include "Platform/Concurrency/Sleep.h"
#include "Vell/App/AppState.h"
#include "Vell/ItemManager/ItemCacheSource.h"
#include "Vell/MenuBar/MenuBarManager.h"
#include "Vell/Settings/AppSettings.h"

namespace vell {

namespace {

// Holds the section and the application state, which owns the item cache, weakly: it ends once either is gone or
// it is cancelled.
Task<void> rehideAfter(Duration interval, std::weak_ptr<const bool> sectionAlive, MenuBarSection* section,
                       std::weak_ptr<AppState> weakAppState, ItemCacheSource& items) {
    co_await sleepUnlessCancelled(interval);
    if (isTaskCancelled() || sectionAlive.expired() || weakAppState.expired()) co_return;
    if (section->isMouseInsideMenuBar()) {
        section->startRehideTimer();
        co_return;
    }
    bool isMenuOpen = false;
    {
        const auto appState = weakAppState.lock();
        auto check = items.isAnyItemMenuOpen();
        isMenuOpen = co_await std::move(check);
    }
    // A hide or a newer show while the check ran has the last word.
    if (isTaskCancelled() || sectionAlive.expired() || weakAppState.expired()) co_return;
    if (isMenuOpen) {
        section->startRehideTimer();
    } else {
        section->hide();
    }
}

}  // namespace

void MenuBarSection::startRehideTimer() {
    rehideTask_ = {};
    const auto appState = lockedAppState();
    if (!appState) return;
    const GeneralSettings& general = appState->settings().general();
    if (!general.autoRehide.get() || general.rehideStrategy.get() == RehideStrategy::focusedApp) return;
    rehideTask_ = startTask(RunLoop::main(), rehideAfter(seconds(general.rehideInterval.get()), alive_, this, appState_, items_));
}

bool MenuBarSection::isMouseInsideMenuBar() const {
    const auto appState = lockedAppState();
    const MenuBarManager* manager = appState ? appState->menuBarManager() : nullptr;
    return manager && manager->isPointerInMenuBarOrNearZelBar();
}

}  // namespace vell
