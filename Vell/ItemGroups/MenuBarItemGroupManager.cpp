/*
 * Loads the stored groups when the manager is made and saves them after changes. `load` fills the
 * set directly, while later changes pass through `adopt`, which assigns and then calls `save`. The
 * two ends share `newerStoredVersion_`: once the load has found a newer form, `save` writes
 * nothing for the rest of the manager's life.
 */
#include "Vell/ItemGroups/MenuBarItemGroupManager.h"

#include "Platform/Concurrency/MainActor.h"
#include "Platform/Defaults/UserDefaults.h"
#include "Vell/Foundation/SettingsCodingError.h"
#include "Vell/ItemGroups/MenuBarItemGroupCoding.h"

#include <exception>
#include <string>
#include <string_view>
#include <utility>

namespace vell {

namespace {

// The group set's own key, outside the settings key registry, as the item groups store it.
constexpr std::string_view kGroupSetKey = "MenuBarItemGroups";

}  // namespace

MenuBarItemGroupManager::MenuBarItemGroupManager(UserDefaults& defaults) : defaults_(defaults) {
    requireMainActor();
    load();
}

void MenuBarItemGroupManager::load() {
    const auto data = defaults_.dataValue(kGroupSetKey);
    if (!data) return;
    MenuBarItemGroupSet decoded;
    try {
        decoded = decodeMenuBarItemGroupSet(*data);
    } catch (const SettingsDecodingError& error) {
        log_.error(std::string("failed to decode persisted groups, starting empty: ") + error.what());
        // The newer version stays unset on this path, so the next change is saved over the data
        // that did not decode.
        return;
    }
    if (decoded.version > MenuBarItemGroupSet::kCurrentVersion) {
        log_.notice("persisted groups are version " + std::to_string(decoded.version) + " > " +
                    std::to_string(MenuBarItemGroupSet::kCurrentVersion) +
                    "; ignoring them this launch and leaving the stored value untouched");
        newerStoredVersion_ = decoded.version;
        return;
    }
    // Set directly rather than through `adopt`, so that loading writes nothing back, even where
    // decoding normalised the groups. It is copied because the counts are logged below.
    groupSet.set(decoded);
    if (decoded.groups.empty() && decoded.suppressedAutomaticNamespaces.empty()) return;
    log_.info("loaded " + std::to_string(decoded.groups.size()) + " group(s), " +
              std::to_string(decoded.suppressedAutomaticNamespaces.size()) + " suppressed namespace(s)");
}

void MenuBarItemGroupManager::save() {
    if (newerStoredVersion_) {
        // The exchange returns the old flag, so the first skipped save logs and later ones are
        // silent.
        if (!std::exchange(didNoteUnsavedChanges_, true)) {
            log_.notice("not saving group changes this launch: the stored groups are version " +
                        std::to_string(*newerStoredVersion_) + " > " +
                        std::to_string(MenuBarItemGroupSet::kCurrentVersion));
        }
        return;
    }
    const std::string key(kGroupSetKey);
    if (groupSet.get() == MenuBarItemGroupSet::empty()) {
        defaults_.remove(key);
        return;
    }
    // Encoding can throw, for one on text that is not valid UTF-8. The change then stays in memory
    // and the stored value is as before.
    try {
        defaults_.set(key, PlistValue(encodeMenuBarItemGroupSet(groupSet.get())));
    } catch (const std::exception& error) {
        log_.error(std::string("failed to encode groups: ") + error.what());
    }
}

void MenuBarItemGroupManager::adopt(MenuBarItemGroupSet changed) {
    // The comparison covers every field, the version and the order of groups included.
    if (changed == groupSet.get()) return;
    // Must come before `save`, which reads the set from `groupSet` and would otherwise write the
    // old one.
    groupSet.set(std::move(changed));
    save();
}

}  // namespace vell
