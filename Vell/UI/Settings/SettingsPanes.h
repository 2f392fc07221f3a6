#pragma once

#include "Vell/Foundation/SettingsNavigationIdentifier.h"

#include <optional>

class QWidget;

namespace vell {

class AdvancedSettings;
class GeneralSettings;
class Host;
class LoginItemService;
class SecurityScopedResources;

// What the panes edit and work with, all of which outlive the window.
struct SettingsPaneDependencies {
    GeneralSettings& general;
    AdvancedSettings& advanced;
    LoginItemService& loginItem;
    SecurityScopedResources& fileAccess;
    Host& host;
};

// A new view of the pane, with fresh view state; none is the Simple mode pane.
QWidget* makeSettingsPane(std::optional<SettingsNavigationIdentifier> pane, const SettingsPaneDependencies& dependencies);
// What a pane whose view is not built yet shows: its title ("settingsPanePlaceholder").
QWidget* makeSettingsPanePlaceholder(std::optional<SettingsNavigationIdentifier> pane);

}  // namespace vell
