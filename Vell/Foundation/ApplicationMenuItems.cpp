/*
 * Builds the shared menu entries as MenuItem records and appends them to menus the caller owns.
 * The combined quit and restart entry takes its title, symbol and key from quit, so both forms of
 * Quit look the same.
 */
#include "Vell/Foundation/ApplicationMenuItems.h"

#include "Platform/AppKit/Menu.h"
#include "Vell/Foundation/MenuText.h"

#include <utility>

namespace vell::ApplicationMenuItems {

using MenuText::localized;
using MenuText::symbol;

MenuItem settings(std::string_view displayName) {
    return {.title = localized("%@ Settings…", displayName),
            .image = symbol("gear", "Settings"),
            .action = "openSettingsWindow",
            .keyEquivalent = ","};
}

void addProfiles(Menu& menu, std::shared_ptr<Menu> profiles) {
    if (!profiles) return;
    menu.addItem(MenuItem::separator());
    menu.addItem({.title = localized("Profiles"),
                  .image = symbol("person.crop.rectangle.stack", "Profiles"),
                  .submenu = std::move(profiles)});
}

MenuItem quit(std::string_view displayName) {
    return {.title = localized("Quit %@", displayName),
            .image = symbol("power", "Quit"),
            .action = "terminate:",
            .keyEquivalent = "q"};
}

// The caller's records supply what is not overwritten here, such as action and target.
void addQuitAndRestart(Menu& menu, std::string_view displayName, MenuItem quit, MenuItem restart) {
    // Qualified because the parameter `quit` hides the function.
    const MenuItem standard = ApplicationMenuItems::quit(displayName);
    quit.title = standard.title;
    quit.image = standard.image;
    quit.keyEquivalent = standard.keyEquivalent;
    menu.addItem(std::move(quit));
    restart.title = localized("Restart %@", displayName);
    restart.image = symbol("arrow.counterclockwise", "Restart");
    // AppKit folds an alternate into the item just before it when both share a key equivalent and
    // differ in modifiers, so keep this "q" equal to Quit's and add nothing between the two.
    restart.keyEquivalent = "q";
    restart.keyEquivalentModifierMask = EventFlags::command | EventFlags::option;
    restart.isAlternate = true;
    menu.addItem(std::move(restart));
}

}  // namespace vell::ApplicationMenuItems
