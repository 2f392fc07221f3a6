#pragma once

#include <array>
#include <string_view>

namespace vell {

// What a global hotkey does; stored by its raw text.
enum class HotkeyAction {
    toggleHiddenSection,
    toggleAlwaysHiddenSection,
    searchMenuBarItems,
    enableZelBar,
    toggleApplicationMenus,
    toggleAutoRehide,
    toggleZenMode,
    profileApply,
    openMenuBarItem,
};

constexpr std::string_view rawValue(HotkeyAction action) {
    constexpr std::array<std::string_view, 9> kRawValues = {
        "ToggleHiddenSection", "ToggleAlwaysHiddenSection", "SearchMenuBarItems", "EnableZelBar",
        "ToggleApplicationMenus", "ToggleAutoRehide", "ToggleZenMode", "ProfileApply", "OpenMenuBarItem"};
    return kRawValues[static_cast<std::size_t>(action)];
}

// The actions the hotkeys settings offer, in order: all but the per-profile and per-item ones.
inline constexpr std::array<HotkeyAction, 7> kHotkeySettingsCases = {
    HotkeyAction::toggleHiddenSection,    HotkeyAction::toggleAlwaysHiddenSection, HotkeyAction::searchMenuBarItems,
    HotkeyAction::enableZelBar,           HotkeyAction::toggleApplicationMenus,    HotkeyAction::toggleAutoRehide,
    HotkeyAction::toggleZenMode};

}  // namespace vell
