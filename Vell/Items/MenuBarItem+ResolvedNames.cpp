#include "Vell/Items/MenuBarItem.h"
#include "Vell/Items/MenuBarItemLog.h"

#include "Platform/Workspace/Workspace.h"
#include "Vell/Items/TextDictionarySetting.h"

#include <exception>
#include <unordered_set>

namespace vell {

namespace {

constexpr Defaults::Key kStoreKey = Defaults::Key::menuBarItemResolvedNames;

// Past this many entries the store keeps only the items of the current refresh.
constexpr std::size_t kPruneThreshold = 512;

std::string normalizedIdentifier(const MenuBarItem& item) {
    return MenuBarItemTag::normalizedIdentifier(item.tag.tagIdentifier());
}

bool hasRunningSource(const MenuBarItem& item, Workspace& workspace) {
    return item.sourcePID && workspace.runningApplication(*item.sourcePID);
}

void pruneToItems(TextDictionary& names, std::span<const MenuBarItem> items) {
    std::unordered_set<std::string> current;
    for (const MenuBarItem& item : items) current.insert(normalizedIdentifier(item));
    std::erase_if(names, [&](const auto& entry) { return !current.contains(entry.first); });
}

}  // namespace

bool MenuBarItem::isEligibleForResolvedName() const {
    return tag.namespace_.kind() == MenuBarItemTag::Namespace::Kind::string && !tag.isControlCenterGenericItem() &&
           !tag.isControlItem();
}

std::optional<std::string> MenuBarItem::resolvedName() const {
    if (!isEligibleForResolvedName()) return std::nullopt;
    const TextDictionary names = textDictionarySetting(kStoreKey);
    const auto found = names.find(normalizedIdentifier(*this));
    if (found == names.end()) return std::nullopt;
    return found->second;
}

void MenuBarItem::refreshResolvedNames(std::span<const MenuBarItem> items, Workspace& workspace) {
    const TextDictionary stored = textDictionarySetting(kStoreKey);
    TextDictionary names = stored;
    for (const MenuBarItem& item : items) {
        if (!item.isEligibleForResolvedName() || !hasRunningSource(item, workspace)) continue;
        std::string name = item.derivedDisplayName(workspace);
        if (!name.empty()) names.insert_or_assign(normalizedIdentifier(item), std::move(name));
    }
    if (names.size() > kPruneThreshold) pruneToItems(names, items);
    if (names == stored) return;
    try {
        setTextDictionarySetting(kStoreKey, names);
    } catch (const std::exception& failure) {
        // A settings file that cannot be written, or a name it cannot hold (text that is not UTF-8), stops no
        // pass: the next refresh finds the same difference and tries again.
        menuBarItemLog().error(std::string("Could not store resolved item names: ") + failure.what());
    }
}

}  // namespace vell
