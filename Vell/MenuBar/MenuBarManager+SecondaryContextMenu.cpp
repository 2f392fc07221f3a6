#include "Vell/MenuBar/MenuBarManager.h"

#include "Platform/AppKit/Menu.h"
#include "Platform/Concurrency/MainActor.h"
#include "Platform/Platform.h"
#include "Platform/Screens/ScreenCoordinates.h"
#include "Platform/Screens/Screens.h"
#include "Vell/Foundation/ApplicationActions.h"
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
    menu->addItem({.title = localized("Edit Menu Bar Appearance…"),
                   .image = symbol("swatchpalette", "Edit Appearance"),
                   .action = "showAppearanceEditorPanel",
                   .target = this});
    menu->addItem({.title = localized("Edit Menu Bar Layout…"),
                   .image = symbol("rectangle.topthird.inset.filled", "Edit Layout"),
                   .action = "showLayoutEditorPanel",
                   .target = this});

    if (auto submenu = application_.profilesMenu(this)) {
        menu->addItem(MenuItem::separator());
        menu->addItem({.title = localized("Profiles"),
                       .image = symbol("person.crop.rectangle.stack", "Profiles"),
                       .submenu = std::move(submenu)});
    }
    menu->addItem(MenuItem::separator());

    // No target: the action travels the responder chain to the application's delegate.
    menu->addItem({.title = localized("%@ Settings…", displayName_),
                   .image = symbol("gear", "Settings"),
                   .action = "openSettingsWindow",
                   .keyEquivalent = ","});

    if (advanced_.enableSecondaryContextMenuQuit.get()) {
        menu->addItem(MenuItem::separator());
        menu->addItem({.title = localized("Quit %@", displayName_),
                       .image = symbol("power", "Quit"),
                       .action = "quitFromSecondaryContextMenu",
                       .target = this,
                       .keyEquivalent = "q"});
        menu->addItem({.title = localized("Restart %@", displayName_),
                       .image = symbol("arrow.counterclockwise", "Restart"),
                       .action = "restartFromSecondaryContextMenu",
                       .target = this,
                       .keyEquivalent = "q",
                       .keyEquivalentModifierMask = EventFlags::command | EventFlags::option,
                       .isAlternate = true});
    }
    return menu;
}

// Menus open in the window server's space, whose y grows downwards from the primary screen's top edge.
void MenuBarManager::showSecondaryContextMenu(Point location) {
    requireMainActor();
    const auto menu = createSecondaryContextMenu();
    const auto screens = platform_.screens().screens();
    const double primaryHeight = screens.empty() ? 0 : screens.front().frame.height();
    menu->popUp(appKitToWindowServer(location, primaryHeight));
}

}  // namespace vell
