#pragma once

#include "Platform/Defaults/PlistValue.h"
#include "Vell/Input/Hotkey.h"
#include "Vell/Items/MenuBarItem.h"
#include "Vell/Vocabulary/MenuBarSectionName.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vell {

// One row of the per-item hotkey list: the item's identifier (its tag's text form), the name and owner shown, the
// live item when it is in the menu bar, and the hotkey the menu-bar manager keeps for it.
struct MenuBarItemHotkeyRow {
    std::string id;
    std::string name;
    std::string bundle;
    std::optional<MenuBarItem> item;
    std::shared_ptr<Hotkey> hotkey;
};

// The rows for the items of each section, visible, hidden then always-hidden, each walked from its last item, that
// have a hotkey (control items and items without a source process left out, an identifier met again skipped); then
// the hotkeys with a combination whose item is not among them, named by their custom name, else the second piece
// of the identifier split at ":", else the whole identifier, and ordered by name regardless of letter case, then
// by the exact name, then by identifier. `customNames` is the stored "MenuBarItemCustomNames": anything but a
// dictionary of texts counts as none. The items are named after the running applications of `workspace`.
std::vector<MenuBarItemHotkeyRow> buildItemHotkeyRows(
    const std::map<MenuBarSectionName, std::vector<MenuBarItem>>& items,
    const std::map<std::string, std::shared_ptr<Hotkey>>& itemHotkeys, const std::optional<PlistValue>& customNames,
    Workspace& workspace);

}  // namespace vell
