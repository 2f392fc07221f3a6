/*
 * Opens and closes the application's windows by identifier, and takes the end of the onboarding on
 * to the set-up or back to the permissions window. openWindow and dismissWindow only start a
 * main-loop task; that task edits openWindows and then sends the identifier to the listener that
 * does the real work. completeOnboarding and showPermissionsWindow are built on these two, so the
 * order of their calls decides what openWindows holds when the next task looks.
 */
#include "Vell/App/AppState.h"

#include "Platform/Concurrency/RunLoop.h"
#include "Platform/Concurrency/Sleep.h"
#include "Platform/Concurrency/TaskHandle.h"
#include "Platform/Defaults/UserDefaults.h"
#include "Vell/Foundation/Defaults.h"
#include "Vell/Settings/AppPermissions.h"

#include <string>

namespace vell {

namespace {

constexpr Duration kWindowActivationDelay = std::chrono::milliseconds(100);

std::string windowName(ZelWindowIdentifier identifier) { return std::string(rawValue(identifier)); }

bool contains(const Observable<std::set<ZelWindowIdentifier>>& windows, ZelWindowIdentifier identifier) {
    return windows.get().contains(identifier);
}

// Work started for later holds the state weakly and does nothing once it is gone.
Task<void> openWindowTask(std::weak_ptr<AppState> weakState, ZelWindowIdentifier identifier,
                          std::function<void(AppState&)> request) {
    auto appState = weakState.lock();
    if (!appState) co_return;
    // Membership is all that is tested: an identifier left in the set after its window has gone
    // makes later calls only activate the application, so closing has to go through dismissWindow.
    if (contains(appState->openWindows, identifier)) {
        appState->logDebug("Window " + windowName(identifier) + " already open, activating existing window");
        appState->activate(ActivationPolicy::regular);
        co_return;
    }
    // This is a copy, so the insertion shows only once set stores it. That comes before the
    // request, so a listener that looks at openWindows already finds the window there.
    auto windows = appState->openWindows.get();
    windows.insert(identifier);
    appState->openWindows.set(std::move(windows));
    appState->logDebug("Opening window with id: " + windowName(identifier));
    request(*appState);
    // Drops the strong reference before the wait, which would otherwise keep the state alive for
    // its 100 ms; the state is locked again afterwards.
    appState.reset();
    co_await sleepUnlessCancelled(kWindowActivationDelay);
    if (const auto state = weakState.lock()) state->activate(ActivationPolicy::regular);
}

}  // namespace

void AppState::logDebug(std::string message) const { diagLog_.debug(std::move(message)); }

void AppState::startWindowTask(Task<void> task) {
    windowTasks_.add(startTask(RunLoop::main(), std::move(task)));
}

void AppState::openWindow(ZelWindowIdentifier identifier) {
    startWindowTask(openWindowTask(weak_from_this(), identifier, [identifier](AppState& state) {
        state.windowRequests_.send(identifier);
    }));
}

void AppState::dismissWindow(ZelWindowIdentifier identifier) {
    // Captures nothing: a coroutine lambda's captures live in the closure, which ends with this
    // method, while its parameters are kept in the coroutine's own frame.
    auto dismiss = [](std::weak_ptr<AppState> weakState, ZelWindowIdentifier identifier) -> Task<void> {
        const auto appState = weakState.lock();
        if (!appState) co_return;
        auto windows = appState->openWindows.get();
        windows.erase(identifier);
        appState->openWindows.set(std::move(windows));
        appState->logDebug("Dismissing window with id: " + windowName(identifier));
        appState->windowDismissals_.send(identifier);
    };
    startWindowTask(dismiss(weak_from_this(), identifier));
}

bool AppState::hasVisibleAppUI() {
    return navigationState_.isSettingsPresented.get() || navigationState_.isSearchPresented.get() ||
           navigationState_.isZelBarPresented.get() || contains(openWindows, ZelWindowIdentifier::settings) ||
           contains(openWindows, ZelWindowIdentifier::permissions);
}

void AppState::showOnboardingIfNeeded() {
    if (!Defaults::isOn(Defaults::Key::hasSeenOnboarding, defaults_)) {
        isOnboardingPresented.set(true);
    }
}

Task<void> AppState::showPermissionsWindow(std::weak_ptr<AppState> weakState) {
    co_await sleepUnlessCancelled(kWindowActivationDelay);
    const auto appState = weakState.lock();
    if (!appState) co_return;
    appState->activate(ActivationPolicy::regular);
    appState->dismissWindow(ZelWindowIdentifier::settings);
    appState->openWindow(ZelWindowIdentifier::permissions);
}

void AppState::completeOnboarding() {
    // Takes the window out of openWindows, so that showPermissionsWindow, 100 ms later, can ask
    // for it again instead of merely activating the application.
    dismissWindow(ZelWindowIdentifier::permissions);
    defaults_.set(Defaults::rawValue(Defaults::Key::hasSeenOnboarding), PlistValue(true));
    const bool isMissing = permissions().permissionsState() == PermissionsState::missing;
    if (isMissing) {
        startWindowTask(showPermissionsWindow(weak_from_this()));
    } else {
        auto runSetup = [](std::shared_ptr<AppState> appState) -> Task<void> { co_await appState->performSetup(); };
        // Detached instead of joining windowTasks_; the coroutine's frame owns a shared pointer,
        // so the state lives until performSetup has finished.
        startTask(RunLoop::main(), runSetup(shared_from_this())).detach();
    }
    defaults_.set(Defaults::rawValue(Defaults::Key::hasCompletedFirstLaunch), PlistValue(true));
    if (isMissing) return;
    auto openSettings = [](std::weak_ptr<AppState> weakState) -> Task<void> {
        const auto appState = weakState.lock();
        if (!appState) co_return;
        appState->activate(ActivationPolicy::regular);
        appState->openWindow(ZelWindowIdentifier::settings);
    };
    startWindowTask(openSettings(weak_from_this()));
}

}  // namespace vell
