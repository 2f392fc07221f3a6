/*
 * Builds the two submenus first, then hangs each under an item of an untitled root menu, which is
 * returned.
 */
#include "Vell/App/ApplicationMainMenu.h"

#include "Platform/AppKit/Menu.h"
#include "Vell/Foundation/ApplicationMenuItems.h"
#include "Vell/Foundation/MenuText.h"

namespace vell {

std::shared_ptr<Menu> makeApplicationMainMenu(std::string_view displayName) {
    auto application = std::make_shared<Menu>(std::string(displayName));
    application->addItem(ApplicationMenuItems::settings(displayName));
    application->addItem(MenuItem::separator());
    application->addItem(ApplicationMenuItems::quit(displayName));
    auto file = std::make_shared<Menu>(MenuText::localized("File"));
    // No modifier is named, so the item keeps the default one, Command.
    file->addItem({.title = MenuText::localized("Close"), .action = "performClose:", .keyEquivalent = "w"});
    auto menu = std::make_shared<Menu>();
    // The visible title is copied from the submenu, so the two agree.
    menu->addItem({.title = application->title, .submenu = application});
    menu->addItem({.title = file->title, .submenu = file});
    return menu;
}

}  // namespace vell
