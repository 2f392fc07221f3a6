/*
 * Builds the application state from the managers handed over and makes the remaining parts itself,
 * with fallbacks for several optional ones. At creation the window server and screens are read for
 * starting values, owned managers are moved in, and the image cache is wired last from the
 * finished members. Afterwards settings() and permissions() check their pointer on each access,
 * and relaunch() only announces a request.
 */
#include "Vell/App/AppState.h"

#include "Platform/Defaults/UserDefaults.h"
#include "Platform/Platform.h"
#include "Platform/Screens/Screens.h"
#include "Platform/WindowServer/WindowServer.h"
#include "Shared/Diagnostics/DiagnosticLogger.h"
#include "Vell/App/ActiveSpace.h"
#include "Vell/Foundation/Defaults.h"
#include "Vell/Items/MenuBarItemReader.h"
#include "Vell/Settings/AppPermissions.h"
#include "Vell/Settings/AppSettings/AppSettings.h"

#include <cstdio>
#include <cstdlib>

namespace vell {

namespace {

template <class T>
T& required(const std::unique_ptr<T>& manager, const char* name) {
    if (!manager) {
        std::fprintf(stderr, "Vell: the application state was made without its %s\n", name);
        std::abort();
    }
    return *manager;
}

SpaceInfo activeSpaceOf(WindowServer* windowServer) {
    return windowServer ? spaceInfo(*windowServer, windowServer->getActiveSpace()) : SpaceInfo{};
}

std::int64_t screenCountOf(Screens* screens) {
    return screens ? static_cast<std::int64_t>(screens->screens().size()) : 0;
}

}  // namespace

// Members are initialised in the order the header declares them, whatever the order written here.
// So defaults_ must stay declared ahead of the appearance, item group and navigation members built
// from it. The notification manager's first callback uses updatesManager_, which is made after it,
// so it must not be called during construction.
AppState::AppState(Managers managers)
    : activeSpace(activeSpaceOf(managers.windowServer)),
      lastKnownScreenCount(screenCountOf(managers.screens)),
      services_(servicesFrom(managers)),
      itemReader_(std::move(managers.itemReader)),
      settings_(std::move(managers.settings)),
      permissions_(std::move(managers.permissions)),
      spacingManager_(std::move(managers.spacingManager)),
      itemManager_(std::move(managers.itemManager)),
      profileManager_(std::move(managers.profileManager)),
      spacerManager_(std::move(managers.spacerManager)),
      platform_(managers.platform),
      screenCapture_(managers.screenCapture),
      defaults_(managers.defaults ? *managers.defaults : Defaults::store()),
      appearanceManager_(defaults_, {managers.windowServer, managers.workspace, managers.screens}),
      itemGroupManager_(defaults_),
      navigationState_(defaults_),
      userNotificationManager_({platform_.userNotifications(), platform_.workspace(), navigationState_,
                                [this] { updatesManager_.checkForUpdates(); },
                                [this] { openWindow(ZelWindowIdentifier::settings); }}),
      updatesManager_({defaults_, platform_.host(), platform_.workspace(), userNotificationManager_,
                       [this] { openSettingsWindow(); }}),
      hidEventManager_(hidEventManagerDependencies(managers.platform, managers.screenCapture)) {
    imageCache_ = managers.imageCache ? managers.imageCache(imageCacheDependencies())
                                      : std::make_unique<MenuBarItemImageCache>();
}

// Defined here because the header only forward-declares some types held by unique_ptr, such as
// AppSettings, and deleting them needs the full type.
AppState::~AppState() = default;

AppState::Services AppState::servicesFrom(Managers& managers) {
    auto logger = managers.logger ? std::move(managers.logger) : DiagnosticLogger::shared();
    // Shares the logger while the local pointer still holds it; the return below moves it away.
    auto connections = managers.services ? std::move(managers.services) : std::make_unique<ServiceConnections>(logger);
    return {std::move(logger), std::move(connections)};
}

AppSettings& AppState::settings() const { return required(settings_, "settings"); }
AppPermissions& AppState::permissions() const { return required(permissions_, "permissions"); }

Corvin::Connection& AppState::captureService() const { return services_.connections->corvin; }

void AppState::relaunch() {
    // The flag goes up before the request is sent, so a listener that calls relaunch() again while
    // handling it returns here: two calls, one request.
    if (isRestarting.get()) return;
    isRestarting.set(true);
    relaunchRequests_.send({});
}

}  // namespace vell
