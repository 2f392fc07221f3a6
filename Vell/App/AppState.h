#pragma once

#include "Platform/Concurrency/Observable.h"
#include "Platform/Concurrency/PassthroughSubject.h"
#include "Vell/Input/HotkeyAction.h"
#include "Vell/ItemManager/MenuBarItemManager.h"
#include "Vell/MenuBar/MenuBarItemSpacingManager.h"
#include "Vell/MenuBar/MenuBarManager.h"
#include "Vell/Profiles/ProfileManager.h"

#include <memory>

namespace vell {

// The owner of the application's long-lived managers, for the life of the process; the managers reach each
// other through it. This form owns the managers the per-display settings drive: the spacing manager, the item
// manager and the profile manager, each set when it is made and never replaced; and it hands on the actions the
// hotkeys ask for.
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

    // The sections and their control items; none until the application hands them over at launch.
    MenuBarManager* menuBarManager() const { return menuBarManager_.get(); }
    void setMenuBarManager(std::unique_ptr<MenuBarManager> manager) { menuBarManager_ = std::move(manager); }

    // True while the person drags a menu-bar item.
    Observable<bool> isDraggingMenuBarItem{false};

    // A hotkey asks for its action here; the managers that carry the actions out listen to hotkeyActions.
    void performHotkeyAction(HotkeyAction action) { hotkeyActions_.send(action); }
    Publisher<HotkeyAction> hotkeyActions() const { return hotkeyActions_.publisher(); }

private:
    const std::unique_ptr<MenuBarItemSpacingManager> spacingManager_;
    const std::unique_ptr<MenuBarItemManager> itemManager_;
    const std::unique_ptr<ProfileManager> profileManager_;
    PassthroughSubject<HotkeyAction> hotkeyActions_;
    std::unique_ptr<MenuBarManager> menuBarManager_;
};

}  // namespace vell
