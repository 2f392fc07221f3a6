#pragma once

#include "Platform/AppKit/SymbolImage.h"
#include "Platform/Events/EventConstants.h"

#include <any>
#include <memory>
#include <optional>
#include <string>

namespace vell {

class Menu;
class Responder;

// Whether a menu item shows a check mark (on) or a dash (mixed).
enum class ControlStateValue { off, on, mixed };

// One entry of a menu, as a plain record. Choosing it sends `action` to `target`, or along the responder chain
// when it has no target (Application.h). Nothing here is enabled or checked by itself: what the fields say is
// what the menu shows.
struct MenuItem {
    std::string title{};
    std::optional<SymbolImage> image{};
    // The action's name; empty for an item that sends nothing (one that opens a submenu).
    std::string action{};
    // Not owned; must outlive the menu while it is open. Null sends the action along the responder chain.
    Responder* target = nullptr;
    // The key that chooses the item while the menu is open, as the character it types; empty for none.
    std::string keyEquivalent{};
    // The modifier keys held with the key equivalent: Command unless set.
    EventFlags keyEquivalentModifierMask = EventFlags::command;
    // Data the action reads back from its sender, of whatever type the menu's maker put there.
    std::any representedObject{};
    ControlStateValue state = ControlStateValue::off;
    bool isEnabled = true;
    // Shown in place of the item before it while the person holds Option, when both have the same key
    // equivalent and this one's modifiers are the other's plus Option; otherwise an ordinary item.
    bool isAlternate = false;
    std::shared_ptr<Menu> submenu{};
    bool isSeparatorItem = false;

    // A line between groups of items; it cannot be chosen.
    static MenuItem separator();
};

}  // namespace vell
