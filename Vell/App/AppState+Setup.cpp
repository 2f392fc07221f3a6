/*
 * Starts the parts of the application state in a fixed order. performSetup launches the sequence
 * once as a stored task and waits for it; the sequence has two halves, parted by the start of the
 * item manager. The first half suspends until the Pellis connection has started, so items,
 * profiles and pictures begin only after that, while the Corvin service may still be starting in
 * the background. The observers are connected last, when the managers they read from have been
 * started.
 */
#include "Vell/App/AppState.h"

#include "Platform/Concurrency/RunLoop.h"
#include "Platform/Concurrency/Sleep.h"
#include "Platform/Defaults/UserDefaults.h"
#include "Platform/Platform.h"
#include "Platform/Workspace/Workspace.h"
#include "Shared/Diagnostics/DiagnosticLogger.h"
#include "Vell/Foundation/Defaults.h"
#include "Vell/Foundation/ScreenGeometry.h"
#include "Vell/Items/CorvinConnection.h"
#include "Vell/Items/PellisConnection.h"
#include "Vell/Settings/AdvancedSettings.h"
#include "Vell/Settings/AppPermissions.h"
#include "Vell/Settings/AppSettings/AppSettings.h"


namespace vell {

namespace {

constexpr Duration kRegularPolicyPause = std::chrono::milliseconds(50);

std::string_view name(PermissionsState state) {
    switch (state) {
    case PermissionsState::missing:
        return "missing";
    case PermissionsState::hasAll:
        return "hasAll";
    case PermissionsState::hasRequired:
        return "hasRequired";
    }
    // Reached only by a value outside the enumeration, which is logged as missing.
    return "missing";
}

std::string_view text(bool value) { return value ? "true" : "false"; }

// The capture service's start runs apart from the set-up: nothing waits for its answer.
Task<void> startCaptureService(Corvin::Connection& corvin) {
    // The logging settings are synced before the service is asked to start.
    co_await corvin.syncLogging();
    co_await corvin.start();
}

}  // namespace

Task<void> AppState::performSetup() {
    const std::weak_ptr<AppState> weakState = weak_from_this();
    Workspace& workspace = platform_.workspace();
    logDebug("Setting up app state");
    // A second call finds the task and waits for the same run, so the sequence is not repeated.
    // The policy change after the wait does run for every caller.
    if (!setupTask_) setupTask_ = startTask(RunLoop::main(), runSetupSequence(weakState));
    co_await setupTask_.value();
    workspace.setActivationPolicy(ActivationPolicy::regular);
    co_await sleepUnlessCancelled(kRegularPolicyPause);
    workspace.setActivationPolicy(ActivationPolicy::accessory);
    // Goes through the weak pointer, since the state may have gone during the waits; the workspace
    // was fetched before them for the same reason.
    if (const auto appState = weakState.lock()) appState->logDebug("Finished setting up app state");
}

void AppState::startMenuBarManager() {
    if (!menuBarManager_) return;
    // The manager starts before its search panel and Zel bar panel are connected to the state.
    menuBarManager_->start();
    menuBarManager_->searchPanel().setUp(*this);
    menuBarManager_->zelBarPanel().setUp(std::static_pointer_cast<ZelBarHost>(shared_from_this()));
}

Task<void> AppState::runSetupSequence(std::weak_ptr<AppState> weakState) {
    // Held across the wait for the first half, so the second half still has a state to work on.
    auto appState = weakState.lock();
    if (!appState) co_return;
    co_await appState->setUpUntilItemManager();
    appState->setUpFromItemManager();
}

Task<void> AppState::setUpUntilItemManager() {
    // Keeps the state for the whole sequence: it suspends only at the service start below.
    const std::shared_ptr<AppState> self = shared_from_this();
    Pellis::Connection& pellis = services_.connections->pellis;
    Corvin::Connection& corvin = captureService();
    DiagnosticLogger& logger = *services_.logger;

    // Each time the log rotates, Pellis is sent the logging settings again without holding up the
    // logger.
    logger.setOnRotate([&pellis] { startTask(RunLoop::main(), pellis.syncLogging()).detach(); });
    // The rotation callback and policy are in place before logging is switched on, so they apply
    // from the first entry.
    logger.setRotationPolicy(AdvancedSettings::readDiagnosticLogSettings(defaults_));
    if (Defaults::isOn(Defaults::Key::enableDiagnosticLogging, defaults_)) {
        logger.setEnabled(true);
    }
    logDebug("setupTask: starting AppState setup sequence");

    AppPermissions& appPermissions = permissions();
    // Ends the running permission checks before the states are read for the log below.
    appPermissions.stopAllChecks();
    logDebug(std::string("setupTask: permissions state = ") + std::string(name(appPermissions.permissionsState())) +
             ", accessibility = " + std::string(text(appPermissions.accessibility().hasPermission())) +
             ", screenRecording = " + std::string(text(appPermissions.screenRecording().hasPermission())));

    // The last argument points at the trigger host but shares ownership of the whole state, so
    // whoever keeps it also keeps the state that contains the host.
    settings().start(self, {*spacingManager_, *itemManager_, *profileManager_}, {{itemGroupManager_, *itemManager_}},
                     std::shared_ptr<TriggerMoveHost>(self, &triggerHost_));
    startMenuBarManager();
    logDebug("setupTask: settings and menuBarManager setup complete");

    logDebug("setupTask: starting Pellis XPC connection");
    // Everything below, including the second half of the set-up, waits for this connection.
    co_await pellis.start();
    logDebug("setupTask: Pellis XPC connection started");

    startTask(RunLoop::main(), startCaptureService(corvin)).detach();
    logDebug("setupTask: Corvin XPC start kicked off");

    setUpAppearanceManager();

    hidEventManager_.start();
}

void AppState::setUpFromItemManager() {
    logDebug("setupTask: starting itemManager setup");
    // Started ahead of the profile manager and the image cache.
    itemManager_->start(itemManagerCollaborators());
    profileManager_->performSetup(profileApplyTargets(), platform_);

    logDebug("setupTask: itemManager setup scheduled, invalidating menuBarHeightCache");
    ScreenGeometry::invalidateMenuBarHeightCache();

    logDebug("setupTask: starting imageCache setup");
    imageCache_->start();
    logDebug("setupTask: imageCache setup complete");

    if (spacerManager_) {
        // The spacers are loaded before the sync, which would otherwise run without them.
        spacerManager_->loadSpacers();
        spacerManager_->sync();
    }

    if (menuBarManager_) menuBarManager_->presentationMonitor().start();
    updatesManager_.start();
    userNotificationManager_.start();
    configureCancellables();

    logDebug("setupTask: AppState setup sequence complete");
}

}  // namespace vell
