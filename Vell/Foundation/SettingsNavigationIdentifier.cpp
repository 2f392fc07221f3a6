/*
 * Answers questions about the settings panes from one constant table. An enumerator's number is
 * its row index, so raw value, title and symbol each come from a single indexed read. The way
 * back, from stored text to a pane, walks the pane list and compares raw values read from the same
 * table. The views handed out point at string literals, so they stay valid for the life of the
 * process.
 */
#include "Vell/Foundation/SettingsNavigationIdentifier.h"

#include <functional>
#include <string>

namespace vell {

namespace {

struct PaneDescription {
    std::string_view rawValue;
    std::string_view title;
    std::string_view symbol;
};

// In the order of the enumeration.
constexpr std::array<PaneDescription, 12> kPanes = {{
    {"General", "General", "gearshape"},
    {"Displays", "Displays", "display.2"},
    {"Menu Bar Layout", "Layout", "rectangle.topthird.inset.filled"},
    {"Menu Bar Appearance", "Appearance", "swatchpalette"},
    {"Hotkeys", "Hotkeys", "keyboard"},
    {"Profiles", "Profiles", "person.crop.rectangle.stack"},
    {"Advanced", "Advanced", "gearshape.2"},
    {"Automation", "Automation", "app.badge.checkmark"},
    {"Triggers", "Triggers", "bolt.badge.automatic"},
    {"Tools", "Tools", "wrench.and.screwdriver"},
    {"Developer", "Trigger Sources", "hammer"},
    {"About", "About", "cube"},
}};

// For example, menuBarLayout is number 2 and reads the "Menu Bar Layout" row. Reordering the
// enumeration without the table would mix up the texts silently; a number with no row makes at()
// throw.
const PaneDescription& describe(SettingsNavigationIdentifier pane) { return kPanes.at(static_cast<std::size_t>(pane)); }

}  // namespace

const std::array<SettingsNavigationIdentifier, 12> kAllSettingsPanes = {
    SettingsNavigationIdentifier::general,    SettingsNavigationIdentifier::displays,
    SettingsNavigationIdentifier::menuBarLayout, SettingsNavigationIdentifier::menuBarAppearance,
    SettingsNavigationIdentifier::hotkeys,    SettingsNavigationIdentifier::profiles,
    SettingsNavigationIdentifier::advanced,   SettingsNavigationIdentifier::automation,
    SettingsNavigationIdentifier::triggers,   SettingsNavigationIdentifier::tools,
    SettingsNavigationIdentifier::developer,  SettingsNavigationIdentifier::about,
};

std::string_view rawValue(SettingsNavigationIdentifier pane) { return describe(pane).rawValue; }

std::optional<SettingsNavigationIdentifier> settingsNavigationIdentifier(std::string_view text) {
    for (const SettingsNavigationIdentifier pane : kAllSettingsPanes) {
        // Raw values are compared, not titles: "Developer" finds a pane, "Trigger Sources" does
        // not.
        if (rawValue(pane) == text) return pane;
    }
    return std::nullopt;
}

std::string_view title(SettingsNavigationIdentifier pane) { return describe(pane).title; }

std::string_view symbolName(SettingsNavigationIdentifier pane) { return describe(pane).symbol; }

std::size_t id(SettingsNavigationIdentifier pane) { return std::hash<std::string_view>{}(rawValue(pane)); }

}  // namespace vell
