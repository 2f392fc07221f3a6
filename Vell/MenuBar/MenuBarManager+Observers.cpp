/*
 * Keeps a running menu bar manager in step with the system, the settings and its own sections.
 * configureCancellables builds the subscriptions and observation tasks that turn workspace
 * notifications, screen changes, hotkeys, setting changes and control item states into calls on
 * the manager. Activation of an application takes the longest path: rehideOnApplicationActivation
 * decides whether it matters, then the rehideAfterActivation task waits, checks again and hides
 * the sections. The manager holds the tasks and subscriptions in its members, and its destructor
 * cancels the observers started here.
 */
#include "Vell/MenuBar/MenuBarManager.h"

#include "Platform/AppKit/Application.h"
#include "Platform/Concurrency/Filter.h"
#include "Platform/Concurrency/MainActor.h"
#include "Platform/Concurrency/Map.h"
#include "Platform/Concurrency/Merge.h"
#include "Platform/Concurrency/ReceiveOn.h"
#include "Platform/Concurrency/RemoveDuplicates.h"
#include "Platform/Concurrency/RunLoop.h"
#include "Platform/Concurrency/Sleep.h"
#include "Platform/Defaults/UserDefaults.h"
#include "Platform/Platform.h"
#include "Platform/Screens/Screens.h"
#include "Platform/Workspace/Workspace.h"
#include "Vell/Foundation/ApplicationActions.h"
#include "Vell/Foundation/Defaults.h"
#include "Vell/Foundation/MenuBarHitTests.h"
#include "Vell/ImageCache/ItemAttentionMarks.h"
#include "Vell/ItemManager/ItemCacheSource.h"
#include "Vell/MenuBar/MenuBarScreens.h"
#include "Vell/Settings/DisplaySettingsManager.h"
#include "Vell/Settings/GeneralSettings.h"
#include "Vell/Vocabulary/ZelWindowIdentifier.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>

namespace vell {

namespace {

using namespace std::chrono_literals;

constexpr std::string_view kGlobalHideMenuBarKey = "_HIHideMenuBar";
// A re-hide never comes sooner than this after the last show, so a show is not undone by the activation it causes.
constexpr Duration kShowSettlingTime = 500ms;

// Only the starting point: rehideAfterActivation may lengthen either delay when a section was
// shown shortly before.
Duration baseRehideDelay(RehideStrategy strategy) { return strategy == RehideStrategy::smart ? 250ms : 100ms; }

// One of the two flags is enough, so a menu bar that hides automatically counts as hidden just
// like one that is gone.
bool hidesMenuBar(PresentationOptions options) {
    return (options & (presentationOptions::autoHideMenuBar | presentationOptions::hideMenuBar)) != 0;
}

// The first match wins. Null means that no settings window is among the windows at present, which
// followSettingsWindow skips.
std::shared_ptr<AppWindow> settingsWindowAmong(const std::vector<std::shared_ptr<AppWindow>>& windows) {
    for (const auto& window : windows) {
        if (window->identifier() == rawValue(ZelWindowIdentifier::settings)) return window;
    }
    return nullptr;
}

// Every value, the first included, re-applies the sections' desired states. The observation tasks are the
// manager's own, cancelled when it goes.
Task<void> applyDesiredStatesOnConfigurationChanges(MenuBarManager& manager,
                                                    AsyncValues<DisplayConfigurations> configurations) {
    while (co_await configurations.next()) {
        // The manager is held by plain reference and its destructor cancels this task, so
        // cancellation must be checked after each wait and before the manager is touched.
        if (isTaskCancelled()) co_return;
        for (const auto& section : manager.sections()) section->applyDesiredState();
    }
}

Task<void> followHideDockIconSetting(MenuBarManager& manager, AsyncValues<bool> values) {
    // The condition asks whether a value arrived, not what it is: a setting of false still enters
    // the loop and reaches the handler.
    while (const auto value = co_await values.next()) {
        if (isTaskCancelled()) co_return;
        manager.hideDockIconWhenTogglingDidChange(*value);
    }
}

// Follows the visibility of each settings window found; a window that goes leaves its subscription in place. The
// subscription is the manager's, cancelled when it goes.
Task<void> followSettingsWindow(MenuBarManager& manager, AsyncValues<std::shared_ptr<AppWindow>> windows) {
    while (const auto window = co_await windows.next()) {
        if (isTaskCancelled()) co_return;
        // There are two levels of absence here: an empty result from next() ends the loop, while a
        // null pointer inside it only says that no settings window exists now.
        if (!*window) continue;
        // There is one member for this, so the subscription to a newly found window takes the
        // place of the earlier one. Repeated equal values are dropped, and the handler hears of
        // real changes in visibility only.
        manager.settingsWindowVisibilityCancellable =
            (*window)->isVisible.publisher() | removeDuplicates() | receiveOn(RunLoop::main()) |
            sink([&manager](bool isVisible) { manager.handleSettingsWindowVisibility(isVisible); });
    }
}

}  // namespace

// Gathers the new subscriptions in a local set and moves them into cancellables_ as the last step,
// so the earlier set stays in place until the new one is complete. The sections must exist by
// then, because their control items are subscribed to as well.
void MenuBarManager::configureCancellables() {
    requireMainActor();
    averageColorRefreshCancellable.cancel();
    // The old follower is cancelled before its replacement starts further down, so that one change
    // of the setting is not handled twice.
    hideDockIconWhenTogglingObservationTask.cancel();
    hideDockIconWhenTogglingObservationTask = {};
    // The subscriptions are the manager's own and end with it, so their handlers need no check that it is there.
    SubscriptionSet subscriptions;

    subscriptions.add(platform_.workspace().systemPresentationOptions() | receiveOn(RunLoop::main()) |
                      sink([this](PresentationOptions options) {
                          isMenuBarHiddenBySystem.set(hidesMenuBar(options));
                      }));
    observeGlobalMenuBarHiding(subscriptions);
    // Filtering ahead of receiveOn means that only activations are passed on to the main run loop.
    subscriptions.add(platform_.workspace().notifications() |
                      filter([](const WorkspaceNotification& notification) {
                          return notification.kind == WorkspaceNotificationKind::didActivateApplication;
                      }) |
                      receiveOn(RunLoop::main()) |
                      sink([this](const WorkspaceNotification& notification) {
                          rehideOnApplicationActivation(notification);
                      }));

    subscriptions.add(hotkeyActions_ |
                      filter([](HotkeyAction action) { return action == HotkeyAction::toggleZenMode; }) |
                      sink([this](HotkeyAction) { toggleZenMode(); }));
    subscriptions.add(itemHotkeysWrites_ | sink([this](std::monostate) { loadItemHotkeys(); }));
    // First link of a chain: the window list sets settingsWindow, whose values drive
    // followSettingsWindow, which in turn follows the visibility of the window found.
    subscriptions.add(Application::shared().windows.publisher() | sink([this](const auto& windows) {
                          settingsWindow.set(settingsWindowAmong(windows));
                      }));
    displayConfigurationsObservationTask = startTask(
        RunLoop::main(),
        applyDesiredStatesOnConfigurationChanges(*this, displays_.observableConfigurations().values()));
    hideDockIconWhenTogglingObservationTask = startTask(
        RunLoop::main(), followHideDockIconSetting(*this, general_.hideDockIconWhenToggling.observable().values()));
    settingsWindowObservationTask =
        startTask(RunLoop::main(), followSettingsWindow(*this, settingsWindow.values()));

    // Reduces a value of whatever type to an empty one, because merge needs publishers of a single
    // type and the handlers below care only that something changed.
    const auto signal = map([](const auto&) { return std::monostate{}; });
    // Sleep and wake go to their handlers without the receiveOn hop that the activation handling
    // above has.
    subscriptions.add(platform_.workspace().notifications() | sink([this](const WorkspaceNotification& notification) {
                          if (notification.kind == WorkspaceNotificationKind::screensDidSleep) handleScreensDidSleep();
                          if (notification.kind == WorkspaceNotificationKind::screensDidWake) handleScreensDidWake();
                      }));
    // A switch of space and a change of screen parameters are different publishers with the same
    // consequence, so they are merged into one subscription and one handler.
    subscriptions.add(merge(platform_.workspace().notifications() |
                                filter([](const WorkspaceNotification& notification) {
                                    return notification.kind == WorkspaceNotificationKind::activeSpaceDidChange;
                                }) |
                                signal,
                            platform_.screens().parameterChanges() | signal) |
                      receiveOn(RunLoop::main()) |
                      sink([this](std::monostate) { handleActiveSpaceOrScreenChange(); }));

    appearanceConfigurationObservationTask.cancel();
    appearanceConfigurationObservationTask = startTask(RunLoop::main(), observeAppearanceConfiguration());
    attentionObservationTask.cancel();
    attentionObservationTask = startTask(
        RunLoop::main(), surfaceItemsSeekingAttention(*this, images_.attentionMarkValues()));

    std::vector<Publisher<std::monostate>> states;
    for (const auto& section : sections_) states.push_back(section->controlItem().state.publisher() | signal);
    // Relies on the constructor filling sections_ with exactly three entries: visible, hidden and
    // always-hidden. A further section would have to be added here too, or its state changes would
    // not update the application menus.
    subscriptions.add(merge(states[0], states[1], states[2]) | receiveOn(RunLoop::main()) |
                      sink([this](std::monostate) { updateApplicationMenusVisibility(); }));
    cancellables_ = std::move(subscriptions);
}

// The always-hidden control item's window moving up or down is the signal that the person may have switched the
// menu bar's automatic hiding; the global default says how it stands.
void MenuBarManager::observeGlobalMenuBarHiding(SubscriptionSet& subscriptions) {
    // Without an always-hidden control item, or before it has a window, there is no frame to
    // follow and this call adds nothing to the set.
    ControlItem* alwaysHidden = controlItem(MenuBarSectionName::alwaysHidden);
    if (!alwaysHidden || !alwaysHidden->window.get()) return;
    // Missing frames are dropped first, since the next step dereferences the optional. Only y is
    // kept, so sideways moves vanish as duplicates: origins (100, 900), (60, 900) and (60, 930)
    // give two values, 900 and 930.
    subscriptions.add(alwaysHidden->frame.publisher() |
                      filter([](const std::optional<Rect>& frame) { return frame.has_value(); }) |
                      map([](const std::optional<Rect>& frame) { return frame->origin.y; }) | removeDuplicates() |
                      receiveOn(RunLoop::main()) |
                      sink([this](double) {
                          // The default is read afresh at each vertical move. When it is absent or
                          // not a boolean, the flag keeps its last value instead of falling back
                          // to false.
                          const auto stored = Defaults::globalDomain().value(kGlobalHideMenuBarKey);
                          if (const bool* hides = stored ? stored->getIf<bool>() : nullptr) {
                              isMenuBarHiddenBySystemUserDefaults.set(*hides);
                          }
                      }));
}

// Settles at once whether an activation may end a look at the hidden items, and leaves the waiting
// to a task. The conditions here describe the moment of activation; the pointer's position is not
// looked at again after the delay.
void MenuBarManager::rehideOnApplicationActivation(const WorkspaceNotification& notification) {
    requireMainActor();
    if (!general_.autoRehide.get()) return;
    // Bringing this application itself to the front must not hide its sections. A notification
    // without a process identifier is treated as coming from another application.
    if (notification.processIdentifier && *notification.processIdentifier == ::getpid()) return;
    const RehideStrategy strategy = general_.rehideStrategy.get();
    if (strategy == RehideStrategy::timed) return;
    if (!MenuBarScreens::activeMenuBarScreenElseMain() || isPointerInMenuBarOrNearZelBar()) return;
    // The strategy travels with the task so that it can notice a change of the setting during its
    // wait.
    laterWork_.add(startTask(RunLoop::main(), rehideAfterActivation(this, strategy)));
}

// Without a screen the menu bar half is false and the answer rests on the Zel bar alone.
bool MenuBarManager::isPointerInMenuBarOrNearZelBar() const {
    requireMainActor();
    const auto screen = MenuBarScreens::activeMenuBarScreenElseMain();
    return (screen && MenuBarHitTests::isMouseInsideMenuBar(*screen)) || zelBarPanel_->isPointerNear();
}

Task<bool> MenuBarManager::checkItemMenusOpen() {
    requireMainActor();
    auto check = items_.isAnyItemMenuOpen();
    co_return co_await std::move(check);
}

// Takes the manager as a pointer and outlasts the call that started it, so each wait is followed
// by a cancellation check before the manager is used again.
Task<void> MenuBarManager::rehideAfterActivation(MenuBarManager* manager, RehideStrategy strategy) {
    if (isTaskCancelled()) co_return;
    const ContinuousInstant activatedAt = ContinuousClock::now();
    Duration delay = baseRehideDelay(strategy);
    if (const auto lastShow = manager->lastShowTimestamp.get()) {
        // Stretches the delay until kShowSettlingTime has passed since the last show. Under the
        // smart strategy, a show 100 ms before the activation gives max(250, 500 - 100) = 400 ms;
        // one 600 ms before gives max(250, -100), so the base of 250 ms stands.
        delay = std::max(delay, kShowSettlingTime - (activatedAt - *lastShow));
    }
    co_await sleepUnlessCancelled(delay);
    // A strategy changed during the wait makes this re-hide obsolete, since both its delay and the
    // menu check below belong to the old one.
    if (isTaskCancelled() || manager->general_.rehideStrategy.get() != strategy) co_return;
    // A show after the activation is a look the person began once the other application was in front: the
    // activation did not end it.
    if (const auto lastShow = manager->lastShowTimestamp.get(); lastShow && *lastShow > activatedAt) co_return;
    // Only the smart strategy spares an open item menu. The question is itself a wait, hence the
    // second cancellation check.
    if (strategy == RehideStrategy::smart) {
        auto check = manager->checkItemMenusOpen();
        const bool menuOpen = co_await std::move(check);
        if (menuOpen || isTaskCancelled()) co_return;
    }
    for (const auto& section : manager->sections_) {
        if (!section->isHidden()) section->hide();
    }
}

// Acts only when the setting is turned on while the menus are hidden automatically; menus hidden
// by hand stay as they are. With visible UI or a regular activation policy just the record of the
// hiding is cleared, otherwise the menus are brought back.
void MenuBarManager::hideDockIconWhenTogglingDidChange(bool hideDockIcon) {
    requireMainActor();
    const bool hiding = isHidingApplicationMenus.get() && !isManuallyHidingApplicationMenus.get();
    if (!hideDockIcon || !hiding) return;
    if (application_.hasVisibleAppUI() || platform_.workspace().activationPolicy() == ActivationPolicy::regular) {
        forgetApplicationMenusHiding();
    } else {
        showApplicationMenus();
    }
}

// Resets the state without showing the menus. The activation task is cancelled first, so that it
// is not left pending for a hiding no longer on record.
void MenuBarManager::forgetApplicationMenusHiding() {
    cancelHideApplicationMenusActivationTask();
    isHidingApplicationMenus.set(false);
    isManuallyHidingApplicationMenus.set(false);
}

}  // namespace vell
