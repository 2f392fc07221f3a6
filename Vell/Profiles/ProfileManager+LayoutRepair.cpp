/*
 * Brings the menu bar layouts stored in profile files to the current identifier form whenever the
 * app's build differs from the one last recorded in the defaults. The pass loads each listed
 * profile, rebuilds its layout in a copy and writes the file back only if the copy differs. A
 * profile that fails to load or to be written is logged and passed over, so one bad file does not
 * hold up the rest.
 */
#include "Vell/Profiles/ProfileManager.h"

#include "Vell/Foundation/Defaults.h"
#include "Vell/ItemManager/Layout/LayoutSolver+Identifiers.h"
#include "Vell/ItemManager/MenuBarItemManager.h"

#include <set>

namespace vell {

namespace {

// Identifiers are made canonical first, so the second step and its exclusions work on the current
// form alone.
SectionOrder repairedOrder(const SectionOrder& order, const std::set<std::string>& excluding) {
    return LayoutSolver::profileItemIdentifiers(LayoutSolver::canonicalizedSectionOrder(order), excluding);
}

std::set<std::string> listedIdentifiers(const SectionOrder& order) {
    std::set<std::string> identifiers;
    for (const auto& [sectionKey, listed] : order) identifiers.insert(listed.begin(), listed.end());
    return identifiers;
}

// The stored map with each identifier canonical, keeping only those the reference order lists; an identifier
// already canonical wins over one rewritten into it.
std::map<std::string, std::string> repairedSectionMap(const std::map<std::string, std::string>& stored,
                                                      const std::set<std::string>& reference) {
    std::map<std::string, std::string> repaired;
    for (const auto& [identifier, sectionKey] : stored) {
        const std::string canonical = LayoutSolver::canonicalIdentifier(identifier);
        if (!reference.contains(canonical)) continue;
        // Two stored keys can meet in one canonical key. Say "x" is canonical and "w" is rewritten
        // to "x": "w" comes first in key order and is added, then "x" finds the place taken and
        // overwrites it. Had the rewritten key come second, it would have changed nothing. Between
        // two rewritten keys the first in key order stays.
        const auto [entry, added] = repaired.emplace(canonical, sectionKey);
        if (!added && canonical == identifier) entry->second = sectionKey;
    }
    return repaired;
}

// The layout in the current form, or none when it already is.
std::optional<MenuBarLayoutSnapshot> repairedLayout(const MenuBarLayoutSnapshot& stored,
                                                    const std::set<std::string>& excluding) {
    MenuBarLayoutSnapshot repaired = stored;
    repaired.savedSectionOrder = repairedOrder(stored.savedSectionOrder, excluding);
    if (stored.itemOrder) repaired.itemOrder = repairedOrder(*stored.itemOrder, excluding);
    // Has to follow the repair of both orders, as the reference is taken from the repaired copy. A
    // map that was absent stays absent.
    if (stored.itemSectionMap) {
        repaired.itemSectionMap =
            repairedSectionMap(*stored.itemSectionMap, listedIdentifiers(repaired.arrangingOrder()));
    }
    const bool changed = repaired.savedSectionOrder != stored.savedSectionOrder ||
                         repaired.itemOrder != stored.itemOrder || repaired.itemSectionMap != stored.itemSectionMap;
    return changed ? std::optional(std::move(repaired)) : std::nullopt;
}

}  // namespace

void ProfileManager::repairPersistedLayoutsIfNeeded(const MenuBarItemManager& itemManager, const Bundle& bundle) {
    const std::string build = bundle.infoString("CFBundleVersion").value_or("unknown");
    const std::string_view key = Defaults::rawValue(Defaults::Key::profileLayoutRepairBuild);
    // Compares for equality only, so going back to an older build runs the repair again too.
    // Without a bundle version the build is "unknown", which is stored and matched like any other.
    if (defaults_.stringValue(key) == build) return;
    repairPersistedLayouts(itemManager);
    try {
        // Recorded after the pass, so one cut short by a crash runs again at the next call. A
        // failure to store is only logged and has the same effect.
        defaults_.set(key, build);
    } catch (const std::exception& error) {
        log_.error(std::string("repairPersistedLayoutsIfNeeded: failed to store the build: ") + error.what());
    }
}

std::size_t ProfileManager::repairPersistedLayouts(const MenuBarItemManager& itemManager) {
    std::size_t rewritten = 0;
    for (const ProfileMetadata& entry : profiles.get()) {
        std::optional<Profile> profile;
        try {
            profile = loadProfile(entry.id);
        } catch (const std::exception& error) {
            log_.error("repairPersistedLayouts: skipping " + entry.id.string() + ", cannot decode: " + error.what());
            continue;
        }
        std::optional<MenuBarLayoutSnapshot> layout =
            repairedLayout(profile->menuBarLayout, itemManager.controlCenterDisplayNames());
        if (!layout) continue;
        // Only the layout changes. The modification time is left alone, so the manifest needs no
        // new write.
        profile->menuBarLayout = std::move(*layout);
        try {
            writeProfileFile(*profile);
        } catch (const std::exception& error) {
            log_.error("repairPersistedLayouts: failed to write " + entry.id.string() + ": " + error.what());
            continue;
        }
        ++rewritten;
        log_.info("repairPersistedLayouts: rewrote profile " + entry.name);
    }
    if (rewritten > 0) log_.info("repairPersistedLayouts: repaired " + std::to_string(rewritten) + " profile(s)");
    return rewritten;
}

}  // namespace vell
