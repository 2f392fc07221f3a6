#pragma once

#include "Vell/ItemManager/MenuBarItemManager.h"
#include "Vell/MenuBar/MenuBarItemSpacingManager.h"
#include "Vell/Profiles/ProfileManager.h"

#include <memory>

namespace vell {

// The owner of the application's long-lived managers, for the life of the process; the managers reach each
// other through it. This form owns the managers the per-display settings drive: the spacing manager, the item
// manager and the profile manager, each set when it is made and never replaced.
class AppState {
public:
    AppState(std::unique_ptr<MenuBarItemSpacingManager> spacingManager,
             std::unique_ptr<MenuBarItemManager> itemManager, std::unique_ptr<ProfileManager> profileManager)
        : spacingManager_(std::move(spacingManager)),
          itemManager_(std::move(itemManager)),
          profileManager_(std::move(profileManager)) {}
    AppState(const AppState&) = delete;
    AppState& operator=(const AppState&) = delete;

    MenuBarItemSpacingManager& spacingManager() const { return *spacingManager_; }
    MenuBarItemManager& itemManager() const { return *itemManager_; }
    ProfileManager& profileManager() const { return *profileManager_; }

private:
    const std::unique_ptr<MenuBarItemSpacingManager> spacingManager_;
    const std::unique_ptr<MenuBarItemManager> itemManager_;
    const std::unique_ptr<ProfileManager> profileManager_;
};

}  // namespace vell
