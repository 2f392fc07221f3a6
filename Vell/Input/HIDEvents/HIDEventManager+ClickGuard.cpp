/*
 * Keeps a click that follows a show from toggling the hidden section straight back, by swallowing
 * left presses near the first click for one double-click interval. Arming records the place,
 * display and deadline, then starts the tap and a timer task; the tap's handler decides on presses
 * and releases, and the task or a late event ends the guard. They share `clickGuard_`, whose
 * mouse-up state holds the tap on until a swallowed press has had its release swallowed too.
 */
#include "Vell/Input/HIDEvents/HIDEventManager.h"

#include "Platform/Concurrency/RunLoop.h"
#include "Platform/Concurrency/Sleep.h"
#include "Platform/Events/EventSystem.h"
#include "Platform/Platform.h"
#include "Vell/Foundation/MenuBarHitTests.h"
#include "Vell/Foundation/ScreenGeometry.h"
#include "Vell/ItemManager/ControlItems/SectionControl.h"
#include "Vell/MenuBar/MenuBarManager.h"
#include "Vell/Settings/AdvancedSettings.h"
#include "Vell/Settings/AppSettings/AppSettings.h"
#include "Vell/Settings/GeneralSettings.h"

#include <algorithm>

namespace vell {

namespace {

// The guarded place: a little wider and taller than the menu bar around the click, so that a second click that
// lands a few points off still counts as the same place.
constexpr double kGuardMinimumWidth = 44;
constexpr double kGuardExtraHeight = 6;

}  // namespace

EventTap& HIDEventManager::showOnClickGuardTap() {
    if (!showOnClickGuardTap_) {
        // A listen-only tap could not drop events, hence the default kind; at the head of the list
        // it decides before the taps already there. It is made once and only stopped between
        // armings.
        showOnClickGuardTap_ = std::make_unique<EventTap>(
            platform_.events(), "showOnClickGuardTap", std::vector<EventType>{EventType::leftMouseDown, EventType::leftMouseUp},
            EventTapLocation::sessionEventTap(), EventTapPlacement::headInsert, EventTapOptions::defaultTap,
            [this](const Event& event, EventTap&) -> std::optional<Event> { return handleShowOnClickGuardEvent(event); });
    }
    return *showOnClickGuardTap_;
}

bool HIDEventManager::isShowOnClickGuardArmed() const {
    // The clock decides, not the timer task, so a late task cannot stretch the guard. At the
    // deadline itself the guard is no longer armed and already counts as expired.
    return clickGuard_.region && clickGuard_.deadline && *clickGuard_.deadline > ContinuousClock::now();
}

bool HIDEventManager::isInsideShowOnClickGuard(Point point) const {
    if (!isShowOnClickGuardArmed() || !clickGuard_.displayID) return false;
    // The region reaches past the screen's top edge and could overlap a display placed above, so
    // the display under the pointer must match as well.
    const auto screen = ScreenGeometry::screenWithMouse();
    return screen && screen->displayID == *clickGuard_.displayID && clickGuard_.region->contains(point);
}

void HIDEventManager::armShowOnClickGuard(const Screen& screen, Point location) {
    const auto menuBarHeight = ScreenGeometry::getMenuBarHeight(screen);
    if (!menuBarHeight) {
        disarmShowOnClickGuard();
        return;
    }
    const double height = *menuBarHeight;
    const double width = std::max(2 * height, kGuardMinimumWidth);
    // The extra height is split evenly: a 24-point bar gives a region 48 wide and 30 tall, from 3
    // points below the bar to 3 above the screen's top.
    clickGuard_.region = makeRect(location.x - width / 2, screen.frame.maxY() - height - kGuardExtraHeight / 2, width,
                                  height + kGuardExtraHeight);
    clickGuard_.displayID = screen.displayID;
    const Duration interval = seconds(platform_.events().doubleClickInterval());
    clickGuard_.deadline = ContinuousClock::now() + interval;
    clickGuard_.mouseUpState = GuardMouseUpState::idle;
    EventTap& tap = showOnClickGuardTap();
    // The guard's state is complete before the tap runs, so the first event finds it whole.
    // Without a port nothing could be swallowed, and the state is cleared again.
    if (!tap.ensureValid()) {
        disarmShowOnClickGuard();
        return;
    }
    tap.start();
    const std::uint64_t token = ++lastTaskToken_;
    clickGuard_.clickTaskToken = token;
    clickGuard_.clickTask = startTask(RunLoop::main(), endGuardAfter(interval, token));
}

Task<void> HIDEventManager::endGuardAfter(Duration interval, std::uint64_t token) {
    // Each task's handle is the manager's: a manager gone before the task first ran has cancelled it.
    if (isTaskCancelled()) co_return;
    try {
        co_await sleep(interval);
    } catch (const CancellationError&) {
        co_return;
    }
    // A later arming has stored its own token and a finished disarm has cleared it; in both cases
    // this task must leave the guard alone.
    if (!isTaskCancelled() && clickGuard_.clickTaskToken == token) expireShowOnClickGuard();
}

void HIDEventManager::expireShowOnClickGuardIfNeeded() {
    if (clickGuard_.deadline && *clickGuard_.deadline <= ContinuousClock::now()) expireShowOnClickGuard();
}

// A mouse-up still owed to a swallowed mouse-down keeps the tap on, so that it is swallowed too.
void HIDEventManager::expireShowOnClickGuard() {
    if (clickGuard_.mouseUpState == GuardMouseUpState::idle) {
        disarmShowOnClickGuard();
        return;
    }
    // Without region and deadline no further press matches, while the state left here makes the
    // handler swallow the owed release and then disarm.
    clickGuard_.mouseUpState = GuardMouseUpState::swallowingThenDisarm;
    clickGuard_.deadline.reset();
    clickGuard_.region.reset();
    clickGuard_.displayID.reset();
    clickGuard_.clickTask = {};
    clickGuard_.clickTaskToken.reset();
}

void HIDEventManager::disarmShowOnClickGuard() {
    if (clickGuard_.mouseUpState == GuardMouseUpState::swallowing) {
        // Stopping the tap now would let the release through without its press, so the disarm is
        // put off until the handler has seen that release.
        clickGuard_.mouseUpState = GuardMouseUpState::swallowingThenDisarm;
        return;
    }
    if (clickGuard_.mouseUpState == GuardMouseUpState::swallowingThenDisarm) return;
    clickGuard_.clickTask.cancel();
    clickGuard_ = {};
    if (showOnClickGuardTap_) showOnClickGuardTap_->stop();
}

std::optional<Event> HIDEventManager::handleShowOnClickGuardEvent(const Event& event) {
    expireShowOnClickGuardIfNeeded();
    // This comes before the enabled and armed tests, because the release of a swallowed press must
    // go even if the guard expired or the manager was disabled in between.
    if (event.type() == EventType::leftMouseUp && clickGuard_.mouseUpState != GuardMouseUpState::idle) {
        const bool disarmAfter = clickGuard_.mouseUpState == GuardMouseUpState::swallowingThenDisarm;
        // Idle has to be set first: with a release still owed, disarming would only postpone
        // itself and the tap would stay on.
        clickGuard_.mouseUpState = GuardMouseUpState::idle;
        if (disarmAfter) disarmShowOnClickGuard();
        return std::nullopt;
    }
    if (!isEnabled_ || !isStarted_ || !isShowOnClickGuardArmed() || event.type() != EventType::leftMouseDown) {
        return event;
    }
    const auto pointer = MenuBarHitTests::unflippedPointerLocation();
    if (!pointer || !isInsideShowOnClickGuard(*pointer)) return event;
    clickGuard_.mouseUpState = guardedMouseDown(event);
    return std::nullopt;
}

// What a mouse-down inside the guard does, swallowed either way: a double click shows the always-hidden section,
// an Option-click toggles it when allowed, anything else is only kept from toggling the hidden section back.
HIDEventManager::GuardMouseUpState HIDEventManager::guardedMouseDown(const Event& event) {
    GeneralSettings& general = settings().general();
    SectionControl* const sections = menuBar();
    if (!sections) return GuardMouseUpState::swallowing;
    // The click state counts presses in a row, 1 for a single click and 2 for a double, so a third
    // quick press passes this test too.
    if (event.integerField(EventField::mouseEventClickState) >= 2 && general.showOnClick.get() &&
        general.showOnDoubleClick.get() && sections->isEnabled(MenuBarSectionName::alwaysHidden)) {
        sections->show(MenuBarSectionName::alwaysHidden, false);
        return GuardMouseUpState::swallowingThenDisarm;
    }
    // The toggle stands last, so it is tried only for an allowed Option-click; when it answers
    // false the press is swallowed like a plain one.
    if (hasAll(event.flags(), EventFlags::option) &&
        settings().advanced().useOptionClickToShowAlwaysHiddenSection.get() &&
        sections->toggleIfEnabled(MenuBarSectionName::alwaysHidden)) {
        return GuardMouseUpState::swallowingThenDisarm;
    }
    // The guard stays armed after the release, so another press before the deadline is swallowed
    // as well.
    return GuardMouseUpState::swallowing;
}

}  // namespace vell
