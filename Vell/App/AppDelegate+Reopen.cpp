/*
 * Opens the settings window on a reopen and gives up the regular activation policy once the last
 * window has closed. The routes to the settings meet in openSettingsFromReopen, which starts a
 * task and returns; the task waits, activates the application, then leaves the opening itself to a
 * second task.
 */
#include "Vell/App/AppDelegate.h"

#include "Platform/Concurrency/MainActor.h"
#include "Platform/Concurrency/RunLoop.h"
#include "Platform/Concurrency/Sleep.h"
#include "Platform/Workspace/Workspace.h"
#include "Vell/App/AppState.h"

#include <unistd.h>

namespace vell {

namespace {

// Work started for later holds the state weakly and does nothing once it is gone.
Task<void> openSettingsLater(std::weak_ptr<AppState> weakState) {
    co_await sleepUnlessCancelled(AppDelegate::kSettingsOpeningDelay);
    // The wait also ends early when the task is cancelled, so without this check a cancelled
    // opening would activate the application at once.
    if (isTaskCancelled()) co_return;
    if (const auto appState = weakState.lock()) appState->activate(ActivationPolicy::regular);
    auto openWindow = [](std::weak_ptr<AppState> weakState) -> Task<void> {
        if (const auto appState = weakState.lock()) appState->openWindow(ZelWindowIdentifier::settings);
        co_return;
    };
    // Detached, this task is no longer among settingsOpenings_; it locks the state again because
    // the state may have gone since the activation.
    startTask(RunLoop::main(), openWindow(std::move(weakState))).detach();
}

}  // namespace

bool AppDelegate::applicationShouldHandleReopen(bool /*hasVisibleWindows*/) {
    requireMainActor();
    diagLog_.debug("Handling reopen from app icon click");
    openSettingsFromReopen();
    return true;
}

void AppDelegate::openSettingsWindow() {
    requireMainActor();
    openSettingsFromReopen();
}

void AppDelegate::openSettingsFromReopen() {
    requireMainActor();
    diagLog_.debug("Opening settings window from app icon/dock/menu click");
    settingsOpenings_.add(startTask(RunLoop::main(), openSettingsLater(appState_)));
}

bool AppDelegate::applicationShouldTerminateAfterLastWindowClosed() {
    requireMainActor();
    handleAllWindowsClosed();
    return false;
}

void AppDelegate::handleAllWindowsClosed() {
    // When the workspace does not know this process, it counts as inactive and the policy stays as
    // it is.
    const auto own = workspace_.runningApplication(getpid());
    const bool isActive = own && own->isActive;
    if (!isActive || workspace_.activationPolicy() == ActivationPolicy::accessory ||
        !appState_->navigationState().isAppFrontmost.get()) {
        return;
    }
    diagLog_.debug("All windows closed - deactivating with accessory activation policy");
    workspace_.setActivationPolicy(ActivationPolicy::accessory);
    workspace_.deactivate();
}

}  // namespace vell
