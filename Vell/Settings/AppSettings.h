#pragma once

#include "Vell/Automation/MenuBarItemTriggersManager.h"
#include "Vell/Settings/AdvancedSettings.h"
#include "Vell/Settings/DisplaySettingsManager.h"
#include "Vell/Settings/GeneralSettings.h"
#include "Vell/Settings/HotkeysSettings.h"

#include <memory>

namespace vell {

// The one owner of the application-wide settings models, made as the application state's first manager and
// kept for the life of the process. Made, it holds the advanced and general settings at their built-in values
// and the hotkeys, per-display settings and triggers at their stored ones; the start (once, from the
// application's set-up task) loads the rest and hands the models what is made after them. Main thread only.
class AppSettings {
public:
    // What the models work with; every reference must outlive the container.
    struct Facilities {
        NotificationCenter& notificationCenter;
        HotKeys& hotKeys;
        Screens& screens;
        Bridging bridging;
        Workspace& workspace;
        // What the triggers' system-state monitor reads.
        SystemStateMonitor::Dependencies systemState;
        // Asks the item service to take the diagnostic log's configuration again.
        AdvancedSettings::LoggingResync resyncLogging;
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

    // In this order: the advanced, then the general settings load their stored values and follow the settings
    // URL scheme; the hotkeys register, pressed ones going to `hotkeyResponder`; the per-display settings start
    // with what their spacing reaction drives, handing the spacing manager their apply mode; the triggers start
    // watching the system state their enabled features need.
    void start(std::weak_ptr<HotkeyResponder> hotkeyResponder, const DisplaySettingsManager::SpacingTargets& spacing);

private:
    // Made in the order declared.
    AdvancedSettings advanced_;
    GeneralSettings general_;
    HotkeysSettings hotkeys_;
    DisplaySettingsManager displaySettings_;
    MenuBarItemTriggersManager triggers_;
};

}  // namespace vell
