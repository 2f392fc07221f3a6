/*
 * Replaces the whole group set with the one given, or with the empty set for none, and writes its
 * JSON to the defaults unless it equals the current set.
 */
#include "Vell/ItemGroups/MenuBarItemGroupManager.h"

#include "Platform/Defaults/UserDefaults.h"
#include "Vell/Foundation/DefaultsKey.h"
#include "Vell/ItemGroups/MenuBarItemGroupCoding.h"

namespace vell {

void MenuBarItemGroupManager::replaceGroupSet(std::optional<MenuBarItemGroupSet> set) {
    MenuBarItemGroupSet replacement = set ? std::move(*set) : MenuBarItemGroupSet::empty();
    if (replacement == groupSet.get()) return;
    groupSet.set(std::move(replacement));
    defaults_.set(Defaults::rawValue(Defaults::Key::menuBarItemGroups), encodeMenuBarItemGroupSet(groupSet.get()));
}

}  // namespace vell
