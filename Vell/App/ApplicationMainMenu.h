#pragma once

#include <memory>
#include <string_view>

namespace vell {

class Menu;

// The application's main menu, as its menu bar holds it: the application's menu, titled with its display name, with
// its settings (Command-comma) and "Quit <name>" (Command-Q), each sent along the responder chain to the application's
// delegate; and the File menu's "Close" (Command-W), "performClose:", which the key window answers. Its key
// equivalents work while the application takes the keys (Application::performKeyEquivalent), whether or not the menu
// bar shows its items.
std::shared_ptr<Menu> makeApplicationMainMenu(std::string_view displayName);

}  // namespace vell
