/*
 * Turns mouse events on the control item into section changes or into its menu. A right-button
 * release opens the menu directly, while a left press only queues a task on the main run loop, and
 * that task does the work. The handler tries the double click first, then the modifiers, then the
 * plain toggle, and stops at the first that applies.
 */
#include "Vell/ItemManager/ControlItems/ControlItem.h"

#include "Platform/AppKit/Menu.h"
#include "Platform/Concurrency/MainActor.h"
#include "Platform/Concurrency/RunLoop.h"
#include "Platform/Concurrency/TaskContext.h"
#include "Platform/Concurrency/TaskHandle.h"
#include "Platform/Screens/Screens.h"
#include "Platform/StatusBar/StatusItem.h"
#include "Vell/ItemManager/ControlItems/SectionControl.h"
#include "Vell/Settings/AdvancedSettings.h"

namespace vell {

namespace {

// A left click handled after its press; the control item cancels it when it goes first.
Task<void> handleClickTask(ControlItem* controlItem, Event event, EventFlags modifierFlags) {
    // The check has to come before the pointer is used, since a cancelled task may outlast the
    // control item.
    if (!isTaskCancelled()) controlItem->handleClick(event, modifierFlags);
    co_return;
}

}  // namespace

void ControlItem::performAction(const Event& currentEvent) {
    requireMainActor();
    switch (currentEvent.type()) {
    case EventType::rightMouseUp:
        openMenu();
        break;
    case EventType::leftMouseDown:
        handleLeftMouseDown(currentEvent);
        break;
    default:
        break;
    }
}

void ControlItem::handleLeftMouseDown(const Event& event) {
    std::optional<Screen> screen = currentScreen();
    if (!screen) screen = dependencies_.screens.mainScreen();
    using Option = MenuBarWindowListOption;
    // No item windows on the active Space: the menu bar is out of sight (a full-screen Space, say).
    if (screen &&
        dependencies_.bridging.getMenuBarWindowList(Option::onScreen | Option::activeSpace | Option::itemsOnly).empty()) {
        return;
    }
    // Read at the press and carried along, so that a key let go before the task runs still counts.
    const EventFlags modifierFlags = event.flags();
    clickTasks_.add(startTask(RunLoop::main(), handleClickTask(this, event, modifierFlags)));
}

void ControlItem::handleClick(const Event& event, EventFlags modifierFlags) {
    requireMainActor();
    const AdvancedSettings& advanced = dependencies_.advanced;
    // Each press of a double click is queued by itself: the first, with click state 1, takes the
    // ordinary path below, and only the second, with state 2, gets here.
    if (advanced.useDoubleClickToShowAlwaysHiddenSection.get() &&
        event.integerField(EventField::mouseEventClickState) >= 2 && identifier_ == Identifier::visible &&
        sections_.isEnabled(MenuBarSectionName::alwaysHidden)) {
        sections_.show(MenuBarSectionName::alwaysHidden, false);
        return;
    }
    // Control wins over Option.
    if (hasAny(modifierFlags, EventFlags::control)) {
        openMenu();
        return;
    }
    if (hasAny(modifierFlags, EventFlags::option)) {
        if (advanced.useOptionClickToShowAlwaysHiddenSection.get()) {
            sections_.toggleIfEnabled(MenuBarSectionName::alwaysHidden);
        }
        // Option uses up the click even when its setting is off; the item's own section is then
        // not toggled.
        return;
    }
    sections_.toggleIfEnabled(static_cast<MenuBarSectionName>(identifier_));
}

void ControlItem::openMenu() {
    // While a status item has a menu, a click opens it instead of sending the action. The new menu
    // is therefore set for this one click only and the former value is put back.
    const std::shared_ptr<Menu> previous = storage().statusItem().menu();
    storage().statusItem().setMenu(createMenu());
    storage().statusItem().performClick();
    // Read afresh: the menu's action may have replaced the status item.
    storage().statusItem().setMenu(previous);
}

}  // namespace vell
