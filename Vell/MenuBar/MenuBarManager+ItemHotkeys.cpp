/*
 * Keeps one hotkey for each menu-bar item that is live or has a stored combination, and opens the
 * item when asked by identifier. A change of the item cache leads, after a quiet period, to a
 * reload that merges the live items with the stored dictionary and reuses the hotkey objects that
 * still apply. A change made to a hotkey travels the other way, through its callback into the
 * store. Two maps are kept in step: identifier to hotkey, and hotkey pointer to identifier.
 */
#include "Vell/MenuBar/MenuBarManager.h"

#include "Platform/Concurrency/MainActor.h"
#include "Platform/Concurrency/RunLoop.h"
#include "Vell/Foundation/Defaults.h"
#include "Vell/Foundation/ScreenGeometry.h"
#include "Vell/Input/Hotkey.h"
#include "Vell/ItemManager/Common/ItemActivation.h"
#include "Vell/ItemManager/ItemCacheSource.h"
#include "Vell/Settings/HotkeysSettings.h"

#include <chrono>
#include <set>

namespace vell {

namespace {

// How long the item cache must stay unchanged before the hotkeys are reloaded.
constexpr Duration kItemCacheQuietPeriod = std::chrono::milliseconds(500);

std::string_view itemHotkeysKey() { return Defaults::rawValue(Defaults::Key::menuBarItemHotkeys); }

// A missing dictionary reads as an empty one.
PlistDictionary storedItemHotkeys() { return Defaults::store().dictionaryValue(itemHotkeysKey()).value_or(PlistDictionary{}); }

// The stored combination of one entry; none for a value that is no data or does not decode.
std::optional<KeyCombination> combinationIn(const PlistValue& stored) {
    const PlistData* data = stored.getIf<PlistData>();
    if (!data) return std::nullopt;
    try {
        return decodeKeyCombination(*data);
    } catch (const SettingsDecodingError&) {
        return std::nullopt;
    }
}

// The live items a hotkey can open: neither the application's own control items nor items whose source process
// is unknown.
std::set<std::string> liveIdentifiers(const ItemCacheSource& cache) {
    std::set<std::string> identifiers;
    for (const MenuBarItem& item : cache.currentItemCache().managedItems()) {
        if (item.tag.isControlItem() || !item.sourcePID) continue;
        identifiers.insert(item.tag.tagIdentifier());
    }
    return identifiers;
}

}  // namespace

void MenuBarManager::loadItemHotkeys() {
    requireMainActor();
    if (!isStarted_) return;
    const PlistDictionary stored = storedItemHotkeys();
    std::set<std::string> identifiers = liveIdentifiers(items_);
    // Stored identifiers are added so that the hotkey of an application that is not running now
    // survives the reload.
    for (const auto& [identifier, value] : stored) identifiers.insert(identifier);

    auto hotkeys = itemHotkeys.get();
    auto itemMap = hotkeyItemMap.get();
    // Drops hotkeys whose item is neither live nor stored. Erasing returns the next entry, so the
    // loop advances by itself only when it keeps one.
    for (auto entry = hotkeys.begin(); entry != hotkeys.end();) {
        if (identifiers.contains(entry->first)) {
            ++entry;
            continue;
        }
        entry->second->disable();
        // The settings pane may still hold it: a change there is no longer this manager's to store or map.
        entry->second->keyCombinationDidChange = nullptr;
        // The map is keyed by the raw pointer, so its entry goes while the hotkey is still at
        // hand; a stale key could match a later hotkey at the same address.
        itemMap.erase(entry->second.get());
        entry = hotkeys.erase(entry);
    }
    // Written back before the rebuild below, which changes the same map through makeItemHotkey and
    // saveItemHotkey; setting this copy afterwards would undo their changes.
    hotkeyItemMap.set(itemMap);

    // Setting a combination below can run a hotkey's change callback. While this flag is up,
    // saveItemHotkey updates the map but leaves the store alone, so loading does not write back
    // what it has just read.
    isRebuildingItemHotkeys_ = true;
    for (const std::string& identifier : identifiers) {
        const auto entry = stored.find(identifier);
        // A stored value that cannot be decoded gives a hotkey without a combination, and its
        // entry stays in the store.
        const std::optional<KeyCombination> combination =
            entry == stored.end() ? std::nullopt : combinationIn(entry->second);
        if (const auto existing = hotkeys.find(identifier); existing != hotkeys.end()) {
            // The existing object is kept and updated in place, so whoever holds it goes on seeing
            // the current combination.
            if (existing->second->keyCombination() != combination) existing->second->setKeyCombination(combination);
            continue;
        }
        hotkeys.emplace(identifier, makeItemHotkey(identifier, combination));
    }
    isRebuildingItemHotkeys_ = false;
    itemHotkeys.set(std::move(hotkeys));
}

// Builds a connected and enabled hotkey and maps it to its item. The callback is attached last, so
// the initial combination is not reported as a change.
std::shared_ptr<Hotkey> MenuBarManager::makeItemHotkey(const std::string& identifier,
                                                       std::optional<KeyCombination> combination) {
    std::shared_ptr<Hotkey> hotkey = Hotkey::make(std::nullopt, HotkeyAction::openMenuBarItem);
    hotkeys_.connect(*hotkey);
    hotkey->enable();
    hotkey->setKeyCombination(std::move(combination));
    hotkeyItemMap.set([&] {
        auto itemMap = hotkeyItemMap.get();
        itemMap.insert_or_assign(hotkey.get(), identifier);
        return itemMap;
    }());
    // Cleared when the manager drops the hotkey or goes.
    hotkey->keyCombinationDidChange = [this, weakHotkey = std::weak_ptr<Hotkey>(hotkey), identifier] {
        if (const auto changed = weakHotkey.lock()) saveItemHotkey(*changed, identifier);
    };
    return hotkey;
}

// Entries that are not data are left as they are: they are someone else's, and rewriting the dictionary must
// not lose the person's other hotkeys.
void MenuBarManager::saveItemHotkey(const Hotkey& hotkey, const std::string& identifier) {
    const std::optional<KeyCombination> combination = hotkey.keyCombination();
    if (!isRebuildingItemHotkeys_) {
        // Read afresh, changed in one entry and written whole, so the other identifiers keep what
        // is stored for them at this moment.
        PlistDictionary stored = storedItemHotkeys();
        if (combination) {
            stored.insert_or_assign(identifier, encodeKeyCombination(*combination));
        } else {
            stored.erase(identifier);
        }
        Defaults::store().set(itemHotkeysKey(), std::move(stored));
    }
    auto itemMap = hotkeyItemMap.get();
    // A hotkey without a combination cannot be pressed, so it leaves the pointer map; setting one
    // later puts it back.
    if (combination) {
        itemMap.insert_or_assign(&hotkey, identifier);
    } else {
        itemMap.erase(&hotkey);
    }
    hotkeyItemMap.set(std::move(itemMap));
}

// Looks the item up at the time of the press, as the cache may have changed since the hotkey was
// made. The first item with this identifier is activated and the search ends.
void MenuBarManager::openMenuBarItem(const std::string& identifier) {
    requireMainActor();
    for (const MenuBarItem& item : items_.currentItemCache().managedItems()) {
        if (item.tag.tagIdentifier() != identifier) continue;
        const auto screen = ScreenGeometry::screenWithActiveMenuBar();
        const std::optional<DisplayID> display =
            screen ? std::optional(ScreenGeometry::displayID(*screen)) : std::nullopt;
        // Detached, so the activation runs on after this method returns and no handle is kept to
        // cancel it.
        startTask(RunLoop::main(), activation_.activateItem(item, display)).detach();
        return;
    }
    diagLog_.info("Cannot open menu bar item; no live item for identifier " + identifier);
}

void MenuBarManager::observeItemCacheForHotkeys() {
    itemCacheHotkeySubscription_ = items_.observeItemCache([this] {
        // Each change restarts the wait: changes at 0, 300 and 400 ms lead to one reload at about
        // 900 ms.
        if (itemHotkeysReload_) RunLoop::main().cancel(*itemHotkeysReload_);
        // The manager cancels the pending reload when it goes.
        itemHotkeysReload_ = RunLoop::main().postAfter(kItemCacheQuietPeriod, [this] {
            // The block has begun to run, so its token is dropped first; a later change must not
            // cancel a block that is already done.
            itemHotkeysReload_.reset();
            loadItemHotkeys();
        });
    });
}

}  // namespace vell
