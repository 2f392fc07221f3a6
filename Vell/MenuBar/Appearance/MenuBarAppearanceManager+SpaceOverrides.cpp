/*
 * Keeps the appearance overrides that belong to single Spaces, and routes an edit to the override
 * in force or to the shared configuration. Changes follow one path: copy the map, alter the copy,
 * set it back, save it, then call updateEffectiveConfiguration so that the configuration in force
 * and the overlay panels catch up. Entries are keyed by activeSpaceKey, which depends on what the
 * window server lists at the time of the call.
 */
#include "Vell/MenuBar/Appearance/MenuBarAppearanceManager.h"

#include "Platform/Concurrency/MainActor.h"
#include "Vell/Foundation/DefaultsKey.h"

#include <set>

namespace vell {

bool MenuBarAppearanceManager::hasOverrideForActiveSpace() const {
    return spaceOverrides.get().contains(activeSpaceKey());
}

// Without an override, setConfiguration already saves and recomputes, so that path returns early
// and the override map is neither changed nor written.
void MenuBarAppearanceManager::setEditedConfiguration(MenuBarAppearanceConfigurationV2 edited) {
    requireMainActor();
    if (!hasOverrideForActiveSpace()) {
        setConfiguration(std::move(edited));
        return;
    }
    auto overrides = spaceOverrides.get();
    overrides[activeSpaceKey()] = std::move(edited);
    spaceOverrides.set(std::move(overrides));
    saveSpaceOverrides();
    updateEffectiveConfiguration();
}

// The new override starts as a copy of the shared configuration, and one the Space already had is
// overwritten by it. The key is read once, so the entry stored and the entry spared from pruning
// are the same. Pruning comes before the save, which lets a single write cover both changes.
void MenuBarAppearanceManager::createOverrideForActiveSpace() {
    requireMainActor();
    const std::string key = activeSpaceKey();
    auto overrides = spaceOverrides.get();
    overrides[key] = configuration.get();
    spaceOverrides.set(std::move(overrides));
    pruneStaleSpaceOverrides(key);
    saveSpaceOverrides();
    updateEffectiveConfiguration();
}

void MenuBarAppearanceManager::removeOverrideForActiveSpace() {
    requireMainActor();
    auto overrides = spaceOverrides.get();
    // Erasing an absent key does nothing; the save and the recomputation still follow.
    overrides.erase(activeSpaceKey());
    spaceOverrides.set(std::move(overrides));
    saveSpaceOverrides();
    updateEffectiveConfiguration();
}

void MenuBarAppearanceManager::saveSpaceOverrides() {
    requireMainActor();
    storeEncoded(Defaults::rawValue(Defaults::Key::menuBarAppearanceSpaceOverrides),
                 "Error encoding per-Space appearance overrides: ",
                 [this] { return encodeMenuBarAppearanceSpaceOverridesData(spaceOverrides.get()); });
}

// A window server that lists no Space at all has failed to answer, not lost every Space: then nothing is pruned,
// so that one failed query cannot delete every other Space's override for good.
void MenuBarAppearanceManager::pruneStaleSpaceOverrides(const std::string& keeping) {
    requireMainActor();
    const auto spaces = managedSpaces();
    if (spaces.empty()) return;
    // The kept key may be a decimal identifier that no managed Space carries, so it is put in the
    // set by hand. With overrides A, B and 7, Spaces A and C listed and 7 kept, B alone is stale.
    std::set<std::string> listed{keeping};
    for (const auto& space : spaces) listed.insert(space.persistentKey);
    // Keys are gathered first because the loop below replaces the map. Nothing is saved here: the
    // caller has to do it, or the pruned entries stay in the defaults.
    std::vector<std::string> stale;
    for (const auto& [key, override] : spaceOverrides.get()) {
        if (!listed.contains(key)) stale.push_back(key);
    }
    if (stale.empty()) return;
    for (const auto& key : stale) {
        auto overrides = spaceOverrides.get();
        overrides.erase(key);
        spaceOverrides.set(std::move(overrides));
    }
    log_.debug("Pruned " + std::to_string(stale.size()) + " stale per-Space appearance override(s)");
}

}  // namespace vell
