#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

namespace vell {

// The panes of the settings window, in the sidebar's order. The raw value is what "LastSettingsPane" stores;
// the developer pane is stored as "Developer" but titled "Trigger Sources".
enum class SettingsNavigationIdentifier {
    general,
    displays,
    menuBarLayout,
    menuBarAppearance,
    hotkeys,
    profiles,
    advanced,
    automation,
    triggers,
    tools,
    developer,
    about,
};

// The panes in the sidebar's order.
extern const std::array<SettingsNavigationIdentifier, 12> kAllSettingsPanes;

std::string_view rawValue(SettingsNavigationIdentifier pane);
// The pane whose raw value is exactly `text` (letter case counts); none for any other text.
std::optional<SettingsNavigationIdentifier> settingsNavigationIdentifier(std::string_view text);
// The sidebar title in English, the key of its translation.
std::string_view title(SettingsNavigationIdentifier pane);
// The name of the system symbol the sidebar shows for it (SettingsPaneIcon.h in the settings kit).
std::string_view symbolName(SettingsNavigationIdentifier pane);
// The hash of the raw value: stable within one process only.
std::size_t id(SettingsNavigationIdentifier pane);

}  // namespace vell
