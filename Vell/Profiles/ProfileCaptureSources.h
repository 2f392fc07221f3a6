#pragma once

namespace vell {

class AppSettings;
class MenuBarAppearanceManager;
class MenuBarItemManager;

// The live state a profile is made from: the settings models, the appearance and the item manager's layout.
struct ProfileCaptureSources {
    AppSettings& settings;
    const MenuBarAppearanceManager& appearance;
    MenuBarItemManager& itemManager;
};

}  // namespace vell
