/*
 * Turns a tree of entries into a platform menu and finds the entry behind a chosen item. An item
 * holds its entry's address, so the entries must stay in place while the menu is used.
 */
#include "Vell/UI/Kit/ZelMenuEntry.h"

#include <memory>

namespace vell {

Menu menuOfEntries(const std::vector<ZelMenuEntry>& entries, Responder& target) {
    Menu menu;
    for (const ZelMenuEntry& entry : entries) {
        if (entry.isDivider) {
            menu.addItem(MenuItem::separator());
            continue;
        }
        MenuItem& item = menu.addItem({.title = entry.title, .image = entry.image});
        if (!entry.submenu.empty()) {
            // The item that opens a submenu gets no action or represented object, so chosenEntry
            // gives null for it.
            item.submenu = std::make_shared<Menu>(menuOfEntries(entry.submenu, target));
            continue;
        }
        item.action = menuEntryAction;
        item.target = &target;
        item.representedObject = &entry;
        if (entry.isOn) item.state = entry.isOn() ? ControlStateValue::on : ControlStateValue::off;
    }
    return menu;
}

const ZelMenuEntry* chosenEntry(const MenuItem& sender) {
    const auto* entry = std::any_cast<const ZelMenuEntry*>(&sender.representedObject);
    return entry ? *entry : nullptr;
}

}  // namespace vell
