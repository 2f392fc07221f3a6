#pragma once

#include "Vell/Foundation/SettingsNavigationIdentifier.h"

#include <optional>

class QWidget;

namespace vell {

class AdvancedSettings;
class Bundle;
class Constants;
class Executor;
class GeneralSettings;
class Host;
class LiveSystemStateSource;
class LoginItemService;
class Pasteboard;
class RunLoop;
class SecurityScopedResources;
class TriggerFeatureFlagsManager;
class UpdateSettingsSource;
class Workspace;

// What the panes edit and work with, all of which outlive the window.
struct SettingsPaneDependencies {
    GeneralSettings& general;
    AdvancedSettings& advanced;
    LoginItemService& loginItem;
    SecurityScopedResources& fileAccess;
    Host& host;
    UpdateSettingsSource& updates;
    Workspace& workspace;
    Pasteboard& pasteboard;
    // The application's bundle and links, which the About pane shows.
    const Bundle& bundle;
    const Constants& constants;
    Executor& mainLoop;
    // The trigger sources and the live system state of the Developer pane, whose timer runs on `runLoop`.
    TriggerFeatureFlagsManager& triggerFlags;
    LiveSystemStateSource& liveState;
    RunLoop& runLoop;
};

// A new view of the pane, with fresh view state; none is the Simple mode pane.
QWidget* makeSettingsPane(std::optional<SettingsNavigationIdentifier> pane, const SettingsPaneDependencies& dependencies);
// What a pane whose view is not built yet shows: its title ("settingsPanePlaceholder").
QWidget* makeSettingsPanePlaceholder(std::optional<SettingsNavigationIdentifier> pane);

}  // namespace vell
