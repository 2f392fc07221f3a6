#include "Vell/Settings/AppSettings.h"

namespace vell {

AppSettings::AppSettings(const Facilities& facilities)
    : advanced_(facilities.notificationCenter, facilities.defaults),
      general_(facilities.notificationCenter, facilities.defaults),
      hotkeys_(facilities.hotKeys, facilities.defaults),
      displaySettings_(facilities.screens, facilities.bridging, facilities.workspace, facilities.notificationCenter,
                       facilities.defaults, facilities.systemDefaults),
      triggers_(facilities.defaults) {}

void AppSettings::performSetup(const std::shared_ptr<AppState>& appState) {
    appState_ = appState;

    advanced_.setAppState(appState);
    advanced_.loadInitialState();
    advanced_.subscribeToExternalChanges();

    general_.setAppState(appState);
    general_.loadInitialState();
    general_.subscribeToExternalChanges();

    hotkeys_.performSetup(appState);
    displaySettings_.setUp(appState);
    triggers_.performSetup(appState);
}

}  // namespace vell
