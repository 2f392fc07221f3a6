/*
 * Builds the secondary context menu and opens it at a given point. The menu is made anew for each
 * opening, from the profiles and settings of that moment. Its own entries name their action as
 * text and have the manager as target, where tryToPerform maps the name to a method.
 */
#include "Vell/MenuBar/MenuBarManager.h"

#include "Platform/AppKit/Menu.h"
#include "Platform/Concurrency/MainActor.h"
#include "Platform/Platform.h"
#include "Platform/Screens/ScreenCoordinates.h"
#include "Platform/Screens/Screens.h"
#include "Vell/Foundation/ApplicationActions.h"
#include "Vell/Foundation/ApplicationMenuItems.h"
#include "Vell/Foundation/MenuText.h"
#include "Vell/Settings/AdvancedSettings.h"

namespace vell {

namespace {

using MenuText::localized;
using MenuText::symbol;

}  // namespace

std::shared_ptr<Menu> MenuBarManager::createSecondaryContextMenu() {
    requireMainActor();
    auto menu = std::make_shared<Menu>(displayName_);
    // The action text must match a key in tryToPerform's table exactly; a name that is not there
    // is turned down with false.
    menu->addItem({.title = localized("Edit Menu Bar Appearance…"),
                   .image = symbol("swatchpalette", "Edit Appearance"),
                   .action = "showAppearanceEditorPanel",
                   .target = this});
    menu->addItem({.title = localized("Edit Menu Bar Layout…"),
                   .image = symbol("rectangle.topthird.inset.filled", "Edit Layout"),
                   .action = "showLayoutEditorPanel",
                   .target = this});

    ApplicationMenuItems::addProfiles(*menu, application_.profilesMenu(this));
    menu->addItem(MenuItem::separator());
    menu->addItem(ApplicationMenuItems::settings(displayName_));

    // Read at each build, so a change of the setting shows the next time the menu opens.
    if (advanced_.enableSecondaryContextMenuQuit.get()) {
        menu->addItem(MenuItem::separator());
        ApplicationMenuItems::addQuitAndRestart(*menu, displayName_,
                                                {.action = "quitFromSecondaryContextMenu", .target = this},
                                                {.action = "restartFromSecondaryContextMenu", .target = this});
    }
    return menu;
}

// Menus open in the window server's space, whose y grows downwards from the primary screen's top edge.
void MenuBarManager::showSecondaryContextMenu(Point location) {
    requireMainActor();
    const auto menu = createSecondaryContextMenu();
    const auto screens = platform_.screens().screens();
    // Flipping y needs the height of the primary screen, the first in the list. On a screen 900
    // high, an AppKit y of 880 lies 20 below the top edge. The empty check is needed because
    // front() on an empty list is undefined; the height is then 0.
    const double primaryHeight = screens.empty() ? 0 : screens.front().frame.height();
    menu->popUp(appKitToWindowServer(location, primaryHeight));
}

}  // namespace vell
