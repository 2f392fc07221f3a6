#pragma once

namespace vell {

// Filters of the menu-bar window list; any combination may be asked for, none included.
enum class MenuBarWindowListOption : int {
    onScreen = 1,     // the window is in the window server's on-screen list
    activeSpace = 2,  // the window is on the active Space
    itemsOnly = 4,    // the window is not at the main-menu level (not a menu bar itself)
};

constexpr MenuBarWindowListOption operator|(MenuBarWindowListOption left, MenuBarWindowListOption right) {
    return static_cast<MenuBarWindowListOption>(static_cast<int>(left) | static_cast<int>(right));
}

constexpr bool contains(MenuBarWindowListOption options, MenuBarWindowListOption option) {
    return (static_cast<int>(options) & static_cast<int>(option)) == static_cast<int>(option);
}

}  // namespace vell
