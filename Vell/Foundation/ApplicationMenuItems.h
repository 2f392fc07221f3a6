#pragma once

#include "Platform/AppKit/MenuItem.h"

#include <memory>
#include <string_view>

namespace vell {

class Menu;

// The entries both of the application's own menus show, the control items' menu and the secondary context menu,
// with their texts, symbols and key equivalents.
namespace ApplicationMenuItems {

// "<name> Settings…" with Command-comma. It has no target: its action travels the responder chain to the
// application's delegate.
MenuItem settings(std::string_view displayName);

// A separator and "Profiles" with `profiles` as its submenu; nothing when there is no profile list.
void addProfiles(Menu& menu, std::shared_ptr<Menu> profiles);

// "Quit <name>" with Command-Q, sending "terminate:" along the responder chain to the application's delegate.
MenuItem quit(std::string_view displayName);

// "Quit <name>" with Command-Q and its alternate "Restart <name>" with Command-Option-Q, shown in its place
// while Option is held. Each sends the action, to the target, its record names.
void addQuitAndRestart(Menu& menu, std::string_view displayName, MenuItem quit, MenuItem restart);

}  // namespace ApplicationMenuItems

}  // namespace vell
