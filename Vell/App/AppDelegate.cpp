/*
 * Prepares the process at launch, keeps to one running instance and chooses between the set-up and
 * the permissions window. applicationWillFinishLaunching has to come first: it migrates the
 * settings that the set-up then works with, and connects the URL events. Work that waits is
 * started on the main run loop through startLaunchTask, so the launch calls do not wait for it.
 * The constructor fills in the termination functions the caller left out, which the quit path
 * calls later.
 */
#include "Vell/App/AppDelegate.h"

#include "Platform/AppKit/ApplicationTermination.h"
#include "Platform/Bundle/Bundle.h"
#include "Platform/Coding/Json.h"
#include "Platform/Concurrency/MainActor.h"
#include "Platform/Concurrency/RunLoop.h"
#include "Platform/Concurrency/Sleep.h"
#include "Platform/Defaults/UserDefaults.h"
#include "Platform/Workspace/Workspace.h"
#include "Shared/Lorvick/UIElement.h"
#include "Shared/WindowServer/Bridging.h"
#include "Vell/App/AppState.h"
#include "Vell/App/ConflictingManagerDetector.h"
#include "Vell/App/MacOSCompatibilityWarning.h"
#include "Vell/App/MigrationManager.h"
#include "Vell/Foundation/Defaults.h"
#include "Vell/Windowing/SplitViewCollapsePatch.h"
#include "Vell/Foundation/TestHarness.h"
#include "Vell/Settings/AppPermissions.h"
#include "Vell/Settings/AppSettings/AppSettings.h"

#include <unistd.h>

#include <cmath>
#include <string>

namespace vell {

namespace {

constexpr double kDefaultMessagingTimeout = 1.0;

// A stored time-out that is negative or not a number applies none.
float messagingTimeout(const UserDefaults& defaults) {
    const double stored =
        defaults.realValue(Defaults::rawValue(Defaults::Key::axMessagingTimeout)).value_or(kDefaultMessagingTimeout);
    // A comparison with NaN is false, so NaN takes the zero branch just as -3 does, while 2.5 is
    // kept. With nothing stored, the 1.0 from above passes through.
    return static_cast<float>(stored >= 0 ? stored : 0);
}

// The other instance had its chance to quit; one still running is ended by force.
Task<void> endUnlessTerminated(Workspace& workspace, ProcessID other) {
    // The workspace is held by reference across this wait, so it has to outlive the task.
    co_await sleepUnlessCancelled(AppDelegate::kOtherInstanceGrace);
    // Looked up again after the wait, because the other instance may have quit in the meantime;
    // then there is nothing left to end.
    if (!workspace.runningApplication(other)) co_return;
    DiagLog("AppState").warning("Other instance (PID " + std::to_string(other) +
                                ") did not terminate; force-terminating");
    workspace.forceTerminate(other);
}

}  // namespace

AppDelegate::AppDelegate(std::shared_ptr<AppState> appState, const Facilities& facilities, UserDefaults* defaults,
                         Termination termination)
    : appState_(std::move(appState)),
      workspace_(facilities.workspace),
      windowServer_(facilities.windowServer),
      screens_(facilities.screens),
      host_(facilities.host),
      bridging_(facilities.windowServer),
      distributedNotifications_(facilities.distributedNotifications),
      defaults_(defaults ? *defaults : Defaults::store()),
      notifications_(facilities.notifications),
      termination_(std::move(termination)) {
    requireMainActor();
    // Each function is checked by itself, so a caller can replace the restore and keep the real
    // reply, or the other way round.
    if (!termination_.restoreBlockedItems) {
        // The closure holds its own share of the application state, so the item manager it reaches
        // stays alive as long as the closure does.
        termination_.restoreBlockedItems = [appState = appState_](Duration allowance) {
            return appState->itemManager().restoreBlockedItems(allowance);
        };
    }
    if (!termination_.reply) {
        termination_.reply = [this] {
            // This has to come before terminateApplication, which ends the process and leaves no
            // later chance to tell the search panel.
            applicationWillTerminate();
            terminateApplication(workspace_);
        };
    }
}

// The prompts it asked for may still be open; what the person answers then runs none of its requests.
AppDelegate::~AppDelegate() { appState_->settingsURIConsent().withdrawRequests(); }

// The per-display settings read their map when the application state was made, before the migration could
// write it; they read it again before anything else can write it.
void AppDelegate::applicationWillFinishLaunching() {
    requireMainActor();
    lorvick::UIElement::setDefaultMessagingTimeout(messagingTimeout(defaults_));
    enforceSingleInstance();
    MigrationManager(screens_, Bridging(windowServer_), defaults_).migrateAll();
    appState_->settings().displaySettings().reloadConfigurations();
    registerURLEventHandler();
    installSplitViewCollapsePatch();
}

void AppDelegate::enforceSingleInstance() {
    requireMainActor();
    if (runsUnderTestHarness()) return;
    const auto bundleIdentifier = Bundle::main().identifier();
    if (!bundleIdentifier) return;
    const ProcessID own = getpid();
    for (const RunningApplication& other : workspace_.runningApplications()) {
        // This process is in the list under the same identifier, so without the second test it
        // would ask itself to quit. An application with no identifier never matches, as the own
        // one is known to be present here.
        if (other.bundleIdentifier != bundleIdentifier || other.processIdentifier == own) continue;
        const ProcessID pid = other.processIdentifier;
        DiagLog("AppState").warning("Another instance is already running (PID " + std::to_string(pid) +
                                    "); terminating it");
        // True says that the request was taken, not that the other instance has quit, so a task
        // checks on it later. After a refusal there is nothing to wait for.
        if (workspace_.requestTermination(pid)) {
            startLaunchTask(endUnlessTerminated(workspace_, pid));
        } else {
            workspace_.forceTerminate(pid);
        }
    }
}

void AppDelegate::applicationDidFinishLaunching() {
    requireMainActor();
    workspace_.setMainMenuItemsHidden(true);
    Bridging(windowServer_).cgsSetConnectionProperty(PropertyList(true), "SetsCursorInBackground");
    MacOSCompatibilityWarning::showIfNeeded(host_, workspace_, &appState_->updatesManager());
    ConflictingManagerDetector::showWarningIfNeeded(workspace_);

    const bool hasCompletedFirstLaunch = Defaults::isOn(Defaults::Key::hasCompletedFirstLaunch, defaults_);
    // Read once, so that the switch and the test after it decide on the same answer even if a
    // permission changes in between.
    const PermissionsState state = appState_->permissions().permissionsState();
    const DiagLog permissionsLog("Permissions");
    // The state is passed as a parameter, not captured: a coroutine keeps its parameters in its
    // own frame, while captures would go with the lambda when this function returns.
    auto runSetup = [](std::shared_ptr<AppState> appState) -> Task<void> { co_await appState->performSetup(); };
    switch (state) {
    case PermissionsState::missing:
        permissionsLog.debug("Failed required permissions checks");
        startLaunchTask(AppState::showPermissionsWindow(appState_));
        break;
    case PermissionsState::hasAll:
        permissionsLog.debug("Passed all permissions checks");
        startLaunchTask(runSetup(appState_));
        break;
    case PermissionsState::hasRequired:
        permissionsLog.debug("Passed required permissions checks");
        startLaunchTask(runSetup(appState_));
        break;
    }
    // With the first launch completed and hasRequired, only the set-up runs. With it not completed
    // and hasAll, the set-up and the window are both started. With missing, the task below is
    // started in addition to the one from the switch.
    if (hasCompletedFirstLaunch && state != PermissionsState::missing) return;
    auto openPermissionsWindow = [](std::weak_ptr<AppState> weakState) -> Task<void> {
        // The task holds the state weakly, so a pending opening does not keep it alive and does
        // nothing once it has gone.
        if (const auto appState = weakState.lock()) appState->openWindow(ZelWindowIdentifier::permissions);
        co_return;
    };
    startLaunchTask(openPermissionsWindow(appState_));
}

void AppDelegate::startLaunchTask(Task<void> task) {
    // The set keeps the handle; dropping it here would leave nobody owning the running task.
    launchTasks_.add(startTask(RunLoop::main(), std::move(task)));
}

bool AppDelegate::tryToPerform(std::string_view action, const MenuItem& /*sender*/) {
    requireMainActor();
    if (action == "openSettingsWindow") {
        openSettingsWindow();
        return true;
    }
    if (action == "terminate:") {
        // The returned value is dropped because it is later in every case; the real answer comes
        // through termination_.reply.
        applicationShouldTerminate();
        return true;
    }
    // Names are compared whole, colon included, so "terminate" without one ends here as not
    // handled.
    return false;
}

}  // namespace vell
