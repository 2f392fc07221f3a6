/*
 * Shows the hidden section when the pointer rests in empty menu-bar space, hides it when the
 * pointer leaves, and does both on scrolling. A pointer move passes a rate limit, the hover
 * handler then picks a show or a hide, and a delayed task tests the pointer again before acting.
 * Clicks in the bar can block hover through `showOnHoverAllowed`; switching the setting on lifts
 * the block and starts a short run of looks for a pointer already there. Tokens from one counter
 * keep an older task from clearing a newer one's state.
 */
#include "Vell/Input/HIDEvents/HIDEventManager.h"

#include "Platform/Concurrency/RunLoop.h"
#include "Platform/Concurrency/Sleep.h"
#include "Platform/Platform.h"
#include "Platform/Screens/Screens.h"
#include "Shared/WindowServer/Bridging.h"
#include "Vell/Foundation/MenuBarHitTests.h"
#include "Vell/Foundation/ScreenGeometry.h"
#include "Vell/ItemManager/ControlItems/SectionControl.h"
#include "Vell/MenuBar/MenuBarManager.h"
#include "Vell/MenuBar/MenuBarScreens.h"
#include "Vell/Settings/AdvancedSettings.h"
#include "Vell/Settings/AppSettings/AppSettings.h"
#include "Vell/Settings/GeneralSettings.h"
#include "Vell/ZelBar/ZelBar.h"

#include <chrono>

namespace vell {

namespace {

// Pointer moves are looked at no more often than this, and only when they went at least a point.
constexpr Duration kMouseMovedInterval = std::chrono::nanoseconds(1'000'000'000 / 30);

// The re-arm's first look comes soon after hover is switched on, then every 200 ms, twelve in all, for a pointer
// no further than 80 points below the menu bar.
constexpr Duration kRearmFirstCheck = std::chrono::milliseconds(50);
constexpr Duration kRearmCheckInterval = std::chrono::milliseconds(200);
constexpr int kRearmChecks = 12;
constexpr double kRearmReach = 80;

// Shows on scroll past this many points on average, hides past its negative.
constexpr double kScrollThreshold = 5;

// The distance scrolled as the event reports it, across and down, in points with their fractions: a trackpad's
// 5.1 points are more than 5, which its whole lines would cut to 5.
double scrollingDeltaX(const Event& event) { return event.doubleField(EventField::scrollWheelEventPointDeltaAxis2); }
double scrollingDeltaY(const Event& event) { return event.doubleField(EventField::scrollWheelEventPointDeltaAxis1); }

// Inside the menu bar of the screen, or over the presented Zel bar or near it.
bool isPointerInBarArea(MenuBarManager* bar, const Screen& screen) {
    if (MenuBarHitTests::isMouseInsideMenuBar(screen)) return true;
    return bar && bar->zelBarPanel().isPointerNear();
}

bool isUsingZelBar(AppSettings& settings, DisplayID display) {
    return settings.displaySettings().configuration(display).useZelBar;
}

}  // namespace

// Works in coordinates that grow upwards: with the screen's top at 1000, a 24-point bar and a
// margin of 80, heights from 896 to 1000 count. An unreadable pointer or unknown bar height counts
// as not near.
bool isMouseNearMenuBar(const Screen& screen, double margin) {
    const auto pointer = MenuBarHitTests::unflippedPointerLocation();
    const auto height = ScreenGeometry::getMenuBarHeight(screen);
    if (!pointer || !height) return false;
    const Rect& frame = screen.frame;
    return frame.minX() <= pointer->x && pointer->x <= frame.maxX() && pointer->y <= frame.maxY() &&
           pointer->y >= frame.maxY() - *height - margin;
}

void HIDEventManager::handleMouseMoved(const Event&) {
    // The enabled test comes first, so a disabled manager uses up no time slot.
    if (!isEnabled_ || !takeMouseMovedSlot() || !isStarted_) return;
    auto screen = ScreenGeometry::screenWithMouse();
    if (!screen) screen = platform_.screens().mainScreen();
    if (!screen) return;
    if (lastMouseScreenID_ != screen->displayID) {
        lastMouseScreenID_ = screen->displayID;
        applyEverySectionsDesiredState(screen);
    }
    if (noteActiveMenuBarDisplay()) applyEverySectionsDesiredState(screen);
    handleShowOnHover(*screen);
    updateMenuBarTooltip(*screen);
}

// The time slot is used up even by a move too short to look at.
bool HIDEventManager::takeMouseMovedSlot() {
    const ContinuousInstant now = ContinuousClock::now();
    // The interval is about 33 ms: a move 20 ms after the last accepted slot is refused, one after
    // 40 ms goes on to the distance test.
    if (lastMouseMovedProcessTime_ && now - *lastMouseMovedProcessTime_ < kMouseMovedInterval) return false;
    lastMouseMovedProcessTime_ = now;
    const auto pointer = MenuBarHitTests::unflippedPointerLocation();
    if (!pointer) return false;
    const double dx = pointer->x - lastMouseMovedLocation_.x;
    const double dy = pointer->y - lastMouseMovedLocation_.y;
    // The kept location is not updated here, so slow movement adds up: 0.6 points each way gives
    // 0.72 and is refused, but 1.2 each way from the same start gives 2.88 and passes.
    if (dx * dx + dy * dy < 1.0) return false;
    lastMouseMovedLocation_ = *pointer;
    return true;
}

void HIDEventManager::handleShowOnHover(const Screen& screen) {
    MenuBarManager* const bar = menuBar();
    if (!settings().general().showOnHover.get() || !bar || !bar->showOnHoverAllowed.get()) return;
    const Duration delay = seconds(settings().advanced().showOnHoverDelay.get());
    if (bar->isHidden(MenuBarSectionName::hidden)) {
        if (isMouseInsideEmptyMenuBarSpace(screen) && !isCursorOverForeignUIElement()) {
            // A show already pending is left to run; starting it anew on each move would push its
            // delay forward for as long as the pointer moves.
            if (hover_.pendingAction == HoverAction::show) return;
            startHoverTask(HoverAction::show, delay, screen);
        } else if (hover_.pendingAction == HoverAction::show) {
            // The pointer left before the delay was over, so the show is called off.
            withdrawHoverTask();
        }
        return;
    }
    if (isPointerInBarArea(bar, screen)) {
        if (hover_.pendingAction == HoverAction::hide) withdrawHoverTask();
        return;
    }
    if (hover_.pendingAction == HoverAction::hide) return;
    // Where the active menu bar's display uses the Zel bar, leaving waits for the rehide interval
    // instead of the hover delay: with 15 s and 0.2 s set, the hide comes after 15 s there and
    // after 0.2 s elsewhere.
    const auto barScreen = MenuBarScreens::activeMenuBarScreenElseMain();
    const Duration hideDelay = barScreen && isUsingZelBar(settings(), barScreen->displayID)
                                   ? seconds(settings().general().rehideInterval.get())
                                   : delay;
    startHoverTask(HoverAction::hide, hideDelay, screen);
}

void HIDEventManager::startHoverTask(HoverAction action, Duration delay, const Screen& screen) {
    // One hover task runs at a time, so a new show replaces a pending hide and the other way
    // round.
    hover_.task.cancel();
    hover_.pendingAction = action;
    const std::uint64_t token = ++lastTaskToken_;
    hover_.taskToken = token;
    hover_.task = startTask(RunLoop::main(), runHoverTask(action, delay, screen, token));
}

void HIDEventManager::withdrawHoverTask() {
    hover_.task.cancel();
    hover_.task = {};
    hover_.taskToken.reset();
    // A leftover action would make the hover handler believe that a task is still under way and
    // start none.
    hover_.pendingAction.reset();
}

Task<void> HIDEventManager::runHoverTask(HoverAction action, Duration delay, Screen screen, std::uint64_t token) {
    // Each task's handle is the manager's: a manager gone before the task first ran has cancelled it.
    if (isTaskCancelled()) co_return;
    // Cancelled by the manager's going or by the task that took the hover over, which owns the hover state now.
    try {
        co_await sleep(delay);
    } catch (const CancellationError&) {
        co_return;
    }
    if (isTaskCancelled()) co_return;
    // A manager disabled during the wait drops the action, yet the state below is still cleared,
    // so that hover can start again later.
    if (isEnabled_) {
        MenuBarManager* const bar = menuBar();
        SectionControl* const sections = bar;
        // The pointer may have gone elsewhere during the delay, so the place is tested again just
        // before the section changes.
        if (sections && action == HoverAction::show && isMouseInsideEmptyMenuBarSpace(screen)) {
            sections->show(MenuBarSectionName::hidden, false);
        }
        if (sections && action == HoverAction::hide && !isPointerInBarArea(bar, screen)) {
            sections->hide(MenuBarSectionName::hidden);
        }
    }
    // Another task's token here means that the hover state belongs to that task.
    if (hover_.taskToken != token) co_return;
    hover_.task = {};
    hover_.taskToken.reset();
    if (hover_.pendingAction == action) hover_.pendingAction.reset();
}

void HIDEventManager::suppressShowOnHoverAfterClick(const Event& event, const Screen& screen) {
    MenuBarManager* const bar = menuBar();
    if (!bar || !settings().general().showOnHover.get() || isUsingZelBar(settings(), screen.displayID) ||
        !MenuBarHitTests::isMouseInsideMenuBar(screen)) {
        return;
    }
    if (const auto pointer = MenuBarHitTests::pointerLocation()) {
        if (isMouseOverMenuBarItemWindow() || isOverLiveItemWindow(*pointer)) {
            // Over an item, a right press blocks hover only while a section is shown; a left press
            // does so then too, and also on the application's own icon. Other presses on items
            // leave hover as it was.
            const bool suppress =
                (event.type() == EventType::rightMouseDown && bar->isAnySectionShown()) ||
                (event.type() == EventType::leftMouseDown &&
                 (bar->isAnySectionShown() || isMouseInsideVisibleControlItem()));
            if (suppress) bar->showOnHoverAllowed.set(false);
            return;
        }
    }
    // An unknown answer is not `true`, so a press whose place among the menus cannot be told
    // blocks hover like one in empty space.
    if (MenuBarHitTests::isMouseInsideApplicationMenu(screen) == true) return;
    bar->showOnHoverAllowed.set(false);
}

void HIDEventManager::observeHoverSettings() {
    // Recorded before the first look, so hover that is already on counts as unchanged and starts
    // no re-arm.
    lastShowOnHover_ = settings().general().showOnHover.get();
    const auto look = [this](const auto&...) { applyHoverSettings(); };
    AppSettings& settings = this->settings();
    SubscriptionSet observations;
    observations.add(settings.general().showOnHover.observable().observe(look));
    observations.add(settings.advanced().showMenuBarTooltips.observable().observe(look));
    observations.add(settings.displaySettings().observableConfigurations().observe(look));
    hoverSettingsObservation_ = std::move(observations).asSubscription();
    look();
}

void HIDEventManager::applyHoverSettings() {
    // The last known setting is left as it was, so a change made while disabled is still noticed
    // by the next look after enabling.
    if (!isEnabled_) return;
    if (needsMouseMovedTap()) {
        mouseMovedTap().start();
    } else if (mouseMovedTap_) {
        mouseMovedTap_->stop();
    }
    const bool showOnHover = settings().general().showOnHover.get();
    // A change of tooltips or displays with hover on ends here and leaves a pending show or hide
    // undisturbed.
    if (showOnHover && lastShowOnHover_ == true) return;
    cancelHover();
    if (showOnHover) {
        // An earlier click may have blocked hover; switching the setting on lifts that block,
        // without which the re-arm would stop at its first look.
        if (MenuBarManager* bar = menuBar()) bar->showOnHoverAllowed.set(true);
        startHoverRearmTask();
    }
    lastShowOnHover_ = showOnHover;
}

void HIDEventManager::startHoverRearmTask() {
    const std::uint64_t token = ++lastTaskToken_;
    hover_.rearmTaskToken = token;
    hover_.rearmTask = startTask(RunLoop::main(), runHoverRearm(token));
}

Task<void> HIDEventManager::runHoverRearm(std::uint64_t token) {
    // Each task's handle is the manager's: a manager gone before the task first ran has cancelled it.
    if (isTaskCancelled()) co_return;
    auto waiting = sleepUnlessCancelled(kRearmFirstCheck);
    co_await std::move(waiting);
    // The twelfth look ends the loop without another pause, so the waits come to at most 50 + 11 ×
    // 200 = 2250 ms. A cleared or replaced token ends it sooner.
    for (int check = 1; hover_.rearmTaskToken == token && !isTaskCancelled(); ++check) {
        if (!rearmCheck() || check == kRearmChecks) break;
        auto pausing = sleepUnlessCancelled(kRearmCheckInterval);
        co_await std::move(pausing);
    }
    if (isTaskCancelled() || hover_.rearmTaskToken != token) co_return;
    hover_.rearmTask = {};
    hover_.rearmTaskToken.reset();
}

// One look of the re-arm: whether to look again.
bool HIDEventManager::rearmCheck() {
    MenuBarManager* const bar = menuBar();
    if (!isEnabled_ || !settings().general().showOnHover.get() || !bar || !bar->showOnHoverAllowed.get()) {
        return false;
    }
    if (needsMouseMovedTap()) {
        // The result does not matter here: the looks read the pointer themselves and go on even
        // when the tap cannot be made.
        static_cast<void>(mouseMovedTap().ensureValid());
        mouseMovedTap().start();
    }
    auto screen = ScreenGeometry::screenWithMouse();
    if (!screen) screen = ScreenGeometry::screenWithActiveMenuBar();
    if (!screen) screen = platform_.screens().mainScreen();
    // No screen to be found may be a passing state, so this asks for another look rather than
    // ending the run.
    if (!screen) return true;
    if (!isMouseNearMenuBar(*screen, kRearmReach)) return false;
    handleShowOnHover(*screen);
    // The pending show now has its own task, which needs no more looks.
    if (hover_.pendingAction == HoverAction::show) return false;
    // Once the section is shown there is nothing left to wait for.
    return bar->isHidden(MenuBarSectionName::hidden);
}

void HIDEventManager::cancelHover() {
    hover_.rearmTask = {};
    // A re-arm that wakes later finds its token gone and leaves its loop.
    hover_.rearmTaskToken.reset();
    withdrawHoverTask();
}

void HIDEventManager::handleShowOnScroll(const Event& event, const Screen& screen) {
    if (!settings().general().showOnScroll.get()) return;
    if (!isMouseInsideEmptyMenuBarSpace(screen) && !isMouseInsideVisibleControlItem()) return;
    if (isCursorOverForeignUIElement()) return;
    SectionControl* const sections = menuBar();
    if (!sections) return;
    // Both axes share the threshold, so a purely vertical scroll must exceed 10 points: 12
    // averages 6 and shows, 8 averages 4 and does nothing, -12 hides. Opposite movements on the
    // two axes cancel out.
    const double average = (scrollingDeltaX(event) + scrollingDeltaY(event)) * 0.5;
    if (average > kScrollThreshold) {
        sections->show(MenuBarSectionName::hidden, false);
    } else if (average < -kScrollThreshold) {
        sections->hide(MenuBarSectionName::hidden);
    }
}

void HIDEventManager::handleScrollWheel(const Event& event) {
    if (!isStarted_) return;
    // The screen is the one with the active menu bar, not the one under the pointer; the pointer
    // tests that follow decide whether the scroll counts.
    if (const auto screen = MenuBarScreens::activeMenuBarScreenElseMain()) handleShowOnScroll(event, *screen);
}

}  // namespace vell
