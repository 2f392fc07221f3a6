#pragma once

#include <array>
#include <optional>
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
    profileApply,     // one per profile, handled by the hotkey itself
    openMenuBarItem,  // one per menu-bar item, handled by the hotkey itself
};

inline constexpr std::array<HotkeyAction, 9> kAllHotkeyActions = {
    HotkeyAction::toggleHiddenSection,    HotkeyAction::toggleAlwaysHiddenSection, HotkeyAction::searchMenuBarItems,
    HotkeyAction::enableZelBar,           HotkeyAction::toggleApplicationMenus,    HotkeyAction::toggleAutoRehide,
    HotkeyAction::toggleZenMode,          HotkeyAction::profileApply,              HotkeyAction::openMenuBarItem};

constexpr std::string_view rawValue(HotkeyAction action) {
    constexpr std::array<std::string_view, 9> kRawValues = {
        "ToggleHiddenSection", "ToggleAlwaysHiddenSection", "SearchMenuBarItems", "EnableZelBar",
        "ToggleApplicationMenus", "ToggleAutoRehide", "ToggleZenMode", "ProfileApply", "OpenMenuBarItem"};
    return kRawValues[static_cast<std::size_t>(action)];
}

// The action stored as `text`; none for any other text.
constexpr std::optional<HotkeyAction> hotkeyActionFromRawValue(std::string_view text) {
    for (const HotkeyAction action : kAllHotkeyActions) {
        if (rawValue(action) == text) return action;
    }
    return std::nullopt;
}

// The actions the hotkeys settings offer, in order: all but the per-profile and per-item ones.
inline constexpr std::array<HotkeyAction, 7> kHotkeySettingsCases = {
    HotkeyAction::toggleHiddenSection,    HotkeyAction::toggleAlwaysHiddenSection, HotkeyAction::searchMenuBarItems,
    HotkeyAction::enableZelBar,           HotkeyAction::toggleApplicationMenus,    HotkeyAction::toggleAutoRehide,
    HotkeyAction::toggleZenMode};

}  // namespace vell
