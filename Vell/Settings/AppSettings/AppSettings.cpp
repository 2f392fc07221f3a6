/*
 * Builds the settings models from shared facilities and starts them in order, keeping what the
 * resets need: the defaults store and the optional reset targets.
 */
#include "Vell/Settings/AppSettings/AppSettings.h"

#include "Platform/Concurrency/MainActor.h"

namespace vell {

AppSettings::AppSettings(const Facilities& facilities)
    : defaults_(facilities.defaults),
      advanced_(facilities.notificationCenter, facilities.resyncLogging, facilities.defaults),
      general_(facilities.notificationCenter, facilities.defaults),
      hotkeys_(facilities.hotKeys, facilities.defaults),
      displaySettings_(facilities.screens, facilities.bridging, facilities.workspace, facilities.notificationCenter,
                       facilities.defaults, facilities.systemDefaults),
      triggers_(facilities.systemState, facilities.defaults) {
    requireMainActor();
}

// The reset targets are stored before any model starts. Each of the first two models loads before
// it subscribes, so outside changes land on loaded values.
void AppSettings::start(std::weak_ptr<HotkeyResponder> hotkeyResponder,
                        const DisplaySettingsManager::SpacingTargets& spacing, std::optional<ResetTargets> resets,
                        std::weak_ptr<TriggerMoveHost> triggersHost) {
    requireMainActor();
    // Passing nullopt leaves the targets as they were, and without targets the resets skip the
    // item groups and new-item placement.
    if (resets) resets_.emplace(*resets);
    advanced_.loadInitialState();
    advanced_.subscribeToExternalChanges();

    general_.loadInitialState();
    general_.subscribeToExternalChanges();

    hotkeys_.performSetup(std::move(hotkeyResponder));
    displaySettings_.start(spacing);
    triggers_.performSetup(std::move(triggersHost));
}

}  // namespace vell
