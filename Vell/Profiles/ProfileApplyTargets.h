#pragma once

namespace vell {

class AppSettings;
class MenuBarAppearanceManager;
class MenuBarItemManager;
class MenuBarItemSpacingManager;

// What applying a profile changes: the settings models, the item spacing, the item manager and the appearance.
struct ProfileApplyTargets {
    AppSettings& settings;
    MenuBarItemSpacingManager& spacing;
    MenuBarItemManager& items;
    MenuBarAppearanceManager& appearance;
};

}  // namespace vell
