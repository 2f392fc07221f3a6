/*
 * Builds the settings models from one set of facilities, then starts them in a fixed order.
 */
#include "Vell/Settings/AppSettings.h"

namespace vell {

AppSettings::AppSettings(const Facilities& facilities)
    : advanced_(facilities.notificationCenter, facilities.resyncLogging, facilities.defaults),
      general_(facilities.notificationCenter, facilities.defaults),
      hotkeys_(facilities.hotKeys, facilities.defaults),
      displaySettings_(facilities.screens, facilities.bridging, facilities.workspace, facilities.notificationCenter,
                       facilities.defaults, facilities.systemDefaults),
      triggers_(facilities.systemState, facilities.defaults) {}

// Each of the first two models loads before it subscribes, so an outside change is applied over
// the stored values and not overwritten by them. The responder is held weakly, so this call does
// not keep it alive.
void AppSettings::start(std::weak_ptr<HotkeyResponder> hotkeyResponder,
                        const DisplaySettingsManager::SpacingTargets& spacing) {
    advanced_.loadInitialState();
    advanced_.subscribeToExternalChanges();

    general_.loadInitialState();
    general_.subscribeToExternalChanges();

    hotkeys_.performSetup(std::move(hotkeyResponder));
    displaySettings_.start(spacing);
    triggers_.performSetup();
}

}  // namespace vell
