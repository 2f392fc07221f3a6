#pragma once

#include "Vell/Automation/MenuBarItemTriggersManager.h"
#include "Vell/Settings/AdvancedSettings.h"
#include "Vell/Settings/DisplaySettingsManager.h"
#include "Vell/Settings/GeneralSettings.h"
#include "Vell/Settings/HotkeysSettings.h"

#include <memory>

namespace vell {

class AppState;

// The one owner of the application-wide settings models, made as the application state's first manager and
// kept for the life of the process. Made, it holds the advanced and general settings at their built-in values
// and the hotkeys, per-display settings and triggers at their stored ones; set-up (once, from the application's
// set-up task) loads the rest and wires every model to the application state. Main thread only.
class AppSettings {
public:
    // What the models work with; every reference must outlive the container.
    struct Facilities {
        NotificationCenter& notificationCenter;
        HotKeys& hotKeys;
        Screens& screens;
        Bridging bridging;
        Workspace& workspace;
        UserDefaults& defaults = Defaults::store();
        UserDefaults& systemDefaults = Defaults::currentHostGlobalDomain();
    };

    explicit AppSettings(const Facilities& facilities);
    AppSettings(const AppSettings&) = delete;
    AppSettings& operator=(const AppSettings&) = delete;

    AdvancedSettings& advanced() { return advanced_; }
    GeneralSettings& general() { return general_; }
    HotkeysSettings& hotkeys() { return hotkeys_; }
    DisplaySettingsManager& displaySettings() { return displaySettings_; }
    MenuBarItemTriggersManager& triggers() { return triggers_; }

    // In this order: keeps the application state; the advanced, then the general settings load their stored
    // values and follow the settings URL scheme; the hotkeys register; the per-display settings hand the
    // spacing manager their apply mode and start their live wiring; the triggers start.
    void performSetup(const std::shared_ptr<AppState>& appState);

private:
    // Made in the order declared.
    AdvancedSettings advanced_;
    GeneralSettings general_;
    HotkeysSettings hotkeys_;
    DisplaySettingsManager displaySettings_;
    MenuBarItemTriggersManager triggers_;
    std::weak_ptr<AppState> appState_;
};

}  // namespace vell
