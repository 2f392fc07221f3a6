#include "Vell/Input/HIDEvents/HIDEventManager.h"

#include "Platform/Concurrency/RunLoop.h"
#include "Platform/Concurrency/TaskSet.h"
#include "Vell/ItemManager/ControlItems/SectionControl.h"
#include "Vell/MenuBar/MenuBarManager.h"
#include "Vell/Settings/AdvancedSettings.h"
#include "Vell/Settings/AppSettings/AppSettings.h"
#include "Vell/Settings/GeneralSettings.h"
#include "Vell/ZelBar/ZelBar.h"

#include <functional>

namespace vell {

namespace {

// Runs once the event handler has returned, as the person's click is still being delivered, as work of the manager
// that heard the click: not at all once it has gone.
void onMainLoop(TaskSet& laterWork, std::function<void()> change) {
    laterWork.post(RunLoop::main(), std::move(change));
}

// The sections, for as long as their owner has them: what runs later finds them anew.
using LaterSections = std::function<SectionControl*()>;

// Toggles the named section later, as the click that asked for it ends, when it is enabled then.
void toggleLater(TaskSet& laterWork, LaterSections sectionsLater, MenuBarSectionName name) {
    onMainLoop(laterWork, [sectionsLater = std::move(sectionsLater), name] {
        SectionControl* const sections = sectionsLater();
        if (sections) sections->toggleIfEnabled(name);
    });
}

// A double click shows the always-hidden section when it may. Otherwise its first click's show normally still
// stands and the second click leaves it; but when that show was undone in between (a scroll, a hotkey), the
// second click is the person asking again, and shows the hidden section anew.
void doubleClickLater(TaskSet& laterWork, LaterSections sectionsLater, bool showsAlwaysHidden, bool firstClickShowed) {
    onMainLoop(laterWork, [sectionsLater = std::move(sectionsLater), showsAlwaysHidden, firstClickShowed] {
        SectionControl* const sections = sectionsLater();
        if (!sections) return;
        if (showsAlwaysHidden && sections->toggleIfEnabled(MenuBarSectionName::alwaysHidden)) return;
        if (firstClickShowed && sections->isEnabled(MenuBarSectionName::hidden) &&
            sections->isHidden(MenuBarSectionName::hidden)) {
            sections->show(MenuBarSectionName::hidden, false);
        }
    });
}

}  // namespace

void HIDEventManager::handleShowOnClick(const Screen& screen, EventFlags modifierFlags, bool isDoubleClick,
                                        std::optional<Point> location) {
    GeneralSettings& general = settings().general();
    if (!general.showOnClick.get()) return;
    // A Command-press in the bar starts the system's drag of an item, which lifts the item from under the
    // pointer: it is no click in empty space.
    if (hasAll(modifierFlags, EventFlags::command)) return;
    if (onScreenItemWindows().empty()) {
        log_.debug("handleShowOnClick: suppressing, no menu bar items on-screen for active space");
        return;
    }
    if (!isMouseInsideEmptyMenuBarSpace(screen)) return;
    if (isCursorOverForeignUIElement()) {
        log_.debug("handleShowOnClick: suppressing, cursor over foreign UI element");
        return;
    }
    MenuBarManager* const bar = menuBar();
    if (!bar) return;
    const LaterSections sectionsLater = [this]() -> SectionControl* { return menuBar(); };
    if (isDoubleClick) {
        doubleClickLater(laterWork_, sectionsLater, general.showOnDoubleClick.get(), lastPlainClickShowed_);
        lastPlainClickShowed_ = false;
        return;
    }
    if (hasAll(modifierFlags, EventFlags::control)) {
        handleSecondaryContextMenu(screen);
        return;
    }
    const SectionControl& sections = *bar;
    const bool alwaysHiddenEnabled = sections.isEnabled(MenuBarSectionName::alwaysHidden);
    if (hasAll(modifierFlags, EventFlags::option)) {
        if (!settings().advanced().useOptionClickToShowAlwaysHiddenSection.get()) return;
        if (alwaysHiddenEnabled) toggleLater(laterWork_, sectionsLater, MenuBarSectionName::alwaysHidden);
        return;
    }
    if (!sections.isEnabled(MenuBarSectionName::hidden)) return;
    if (bar->zelBarPanel().currentSection() == MenuBarSectionName::alwaysHidden) {
        disarmShowOnClickGuard();
        onMainLoop(laterWork_, [sectionsLater] {
            if (SectionControl* const current = sectionsLater()) {
                current->hide(MenuBarSectionName::alwaysHidden);
            }
        });
        return;
    }
    // The first click of a double click shows the hidden section; the guard keeps the second from hiding it.
    const bool aboutToShow = sections.isHidden(MenuBarSectionName::hidden);
    lastPlainClickShowed_ = aboutToShow;
    if (general.showOnDoubleClick.get() && aboutToShow && alwaysHiddenEnabled && location) {
        armShowOnClickGuard(screen, *location);
    } else {
        disarmShowOnClickGuard();
    }
    toggleLater(laterWork_, sectionsLater, MenuBarSectionName::hidden);
}

}  // namespace vell
