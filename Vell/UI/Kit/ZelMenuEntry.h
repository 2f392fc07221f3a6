#pragma once

#include "Platform/AppKit/Menu.h"
#include "Platform/AppKit/SymbolImage.h"

#include <any>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace vell {

// One item of a kit menu: a command, a toggle, a divider or a submenu, shown with its title and, when it has
// one, its icon beside it.
struct ZelMenuEntry {
    std::string title;
    std::optional<SymbolImage> image;
    // What choosing it does: a command's action; a toggle's turns it over.
    std::function<void()> action;
    // A toggle's state, shown as a check mark; none for a command.
    std::function<bool()> isOn;
    bool isDivider = false;
    std::vector<ZelMenuEntry> submenu;

    static ZelMenuEntry divider() { return {.isDivider = true}; }
};

// The platform menu of `entries`, its items' actions sent to `target` with the chosen entry in the represented
// object (menuEntryAction, chosenEntry).
Menu menuOfEntries(const std::vector<ZelMenuEntry>& entries, Responder& target);
inline constexpr char menuEntryAction[] = "performMenuEntry:";
// The entry a menu of entries' chosen item stands for; null for another item.
const ZelMenuEntry* chosenEntry(const MenuItem& sender);

}  // namespace vell
