#pragma once

#include "Vell/Automation/MenuBarItemTriggersManager.h"
#include "Vell/ItemGroups/MenuBarItemGroupManager.h"
#include "Vell/Settings/AdvancedSettings.h"
#include "Vell/Settings/DisplaySettingsManager.h"
#include "Vell/Settings/GeneralSettings.h"
#include "Vell/Settings/HotkeysSettings.h"

#include <memory>

namespace vell {

class MenuBarItemManager;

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

    // What the resets put back beside the models, made after them: the item groups and the item manager's
    // placement of new items. While the settings act on them they outlive the settings.
    struct ResetTargets {
        MenuBarItemGroupManager& groups;
        MenuBarItemManager& items;
    };

    explicit AppSettings(const Facilities& facilities);
    AppSettings(const AppSettings&) = delete;
    AppSettings& operator=(const AppSettings&) = delete;

    AdvancedSettings& advanced() { return advanced_; }
    GeneralSettings& general() { return general_; }
    HotkeysSettings& hotkeys() { return hotkeys_; }
    DisplaySettingsManager& displaySettings() { return displaySettings_; }
    MenuBarItemTriggersManager& triggers() { return triggers_; }

    // Keeps what the resets put back, when given; then, in this order: the advanced, then the general settings
    // load their stored values and follow the settings URL scheme; the hotkeys register, pressed ones going to
    // `hotkeyResponder`; the per-display settings start with what their spacing reaction drives, handing the
    // spacing manager their apply mode; the triggers start their live side with the running application
    // `triggersHost`.
    void start(std::weak_ptr<HotkeyResponder> hotkeyResponder, const DisplaySettingsManager::SpacingTargets& spacing,
               std::optional<ResetTargets> resets = std::nullopt, std::weak_ptr<TriggerMoveHost> triggersHost = {});

    // The resets to the built-in values (AppSettings+Reset.cpp): every value through its model's own setter, in
    // a fixed order, so that each takes its usual change handling. Profiles are not touched.
    //
    // The general settings; then, once started with reset targets, the item groups become the empty set.
    void resetGeneral();
    // The advanced settings but for app icons for items and surfacing items that seek attention; once started with
    // reset targets, new items go to the hidden section's default end.
    void resetAdvanced();
    // Removes "Hotkeys" and unbinds every global hotkey; profile and item hotkeys stay.
    void resetHotkeys();
    // No display keeps a configuration of its own, the template and the spacing preferences return to their
    // built-in values; the known displays stay.
    void resetDisplaySettings();

private:
    UserDefaults& defaults_;
    // Made in the order declared.
    AdvancedSettings advanced_;
    GeneralSettings general_;
    HotkeysSettings hotkeys_;
    DisplaySettingsManager displaySettings_;
    MenuBarItemTriggersManager triggers_;
    std::optional<ResetTargets> resets_;
};

}  // namespace vell
