#include "Vell/MenuBar/MenuBarSection.h"

#include "Platform/Concurrency/MainActor.h"
#include "Platform/Concurrency/RunLoop.h"
#include "Platform/Concurrency/Sleep.h"
#include "Vell/MenuBar/MenuBarManager.h"
#include "Vell/Settings/GeneralSettings.h"

namespace vell {

namespace {

// The section holds the task and cancels it when it goes: it ends once the task is cancelled.
Task<void> rehideAfter(Duration interval, MenuBarSection* section, MenuBarManager& owner) {
    co_await sleepUnlessCancelled(interval);
    if (isTaskCancelled()) co_return;
    if (section->isMouseInsideMenuBar()) {
        section->startRehideTimer();
        co_return;
    }
    auto check = owner.checkItemMenusOpen();
    const bool isMenuOpen = co_await std::move(check);
    // A hide or a newer show while the check ran has the last word.
    if (isTaskCancelled()) co_return;
    if (isMenuOpen) {
        section->startRehideTimer();
    } else {
        section->hide();
    }
}

}  // namespace

void MenuBarSection::startRehideTimer() {
    requireMainActor();
    rehideTask_ = {};
    if (!isStarted_) return;
    if (!general_.autoRehide.get() || general_.rehideStrategy.get() == RehideStrategy::focusedApp) return;
    rehideTask_ = startTask(RunLoop::main(), rehideAfter(seconds(general_.rehideInterval.get()), this, owner_));
}

bool MenuBarSection::isMouseInsideMenuBar() const { return isStarted_ && owner_.isPointerInMenuBarOrNearZelBar(); }

}  // namespace vell
