/*
 * Owns the list of spacers and carries changes to it into the settings and the menu bar. An edit
 * copies the list, alters the copy and passes it to commit(), which publishes, stores and syncs
 * it. Loading only publishes the list, so the status items follow with a separate sync().
 */
#include "Vell/MenuBar/MenuBarSpacerManager.h"

#include "Platform/Defaults/UserDefaults.h"
#include "Platform/StatusBar/StatusItem.h"
#include "Vell/Foundation/DefaultsKey.h"
#include "Vell/Foundation/SettingsCodingError.h"
#include "Vell/MenuBar/MenuBarSpacerCoding.h"

#include <algorithm>
#include <utility>

namespace vell {

namespace {

std::string_view storedKey() { return Defaults::rawValue(Defaults::Key::menuBarSpacers); }

}  // namespace

MenuBarSpacerManager::MenuBarSpacerManager(Dependencies dependencies) : dependencies_(dependencies) {}

MenuBarSpacerManager::~MenuBarSpacerManager() = default;

std::string MenuBarSpacerManager::autosaveName(const UUID& id) { return "Vell.Spacer." + id.string(); }

void MenuBarSpacerManager::loadSpacers() {
    const auto data = dependencies_.defaults.dataValue(storedKey());
    if (!data) return;
    try {
        StoredMenuBarSpacers stored = decodeMenuBarSpacers(*data);
        // Refused spacers are missing from the list but remain in the stored data until the next
        // saveSpacers() writes over it.
        for (const std::string& refusal : stored.refusals) log_.error("Refused a stored spacer: " + refusal);
        // Reached only once decoding has finished, so data that throws leaves the current list in
        // place.
        spacers.set(std::move(stored.spacers));
    } catch (const SettingsDecodingError& error) {
        log_.error(std::string("Error decoding spacers: ") + error.what());
    }
}

void MenuBarSpacerManager::saveSpacers() {
    const std::vector<MenuBarSpacer> list = spacers.get();
    if (list.empty()) {
        // A missing key reads back as nothing stored, which leaves a new manager's list empty, so
        // no empty array needs storing.
        dependencies_.defaults.remove(storedKey());
        return;
    }
    try {
        // The list is encoded before set() is called, so an encoding error leaves the previously
        // stored data untouched.
        dependencies_.defaults.set(storedKey(), PlistValue(encodeMenuBarSpacers(list)));
    } catch (const SettingsEncodingError& error) {
        log_.error(std::string("Error encoding spacers: ") + error.what());
    }
}

void MenuBarSpacerManager::commit(std::vector<MenuBarSpacer> changed) {
    // The list is set first because saveSpacers() and sync() both read it from `spacers`. A
    // failure to encode is caught inside saveSpacers(), so the status items are still synced.
    spacers.set(std::move(changed));
    saveSpacers();
    sync();
}

void MenuBarSpacerManager::addSpacer() {
    std::vector<MenuBarSpacer> list = spacers.get();
    // The fresh identifier also gives the spacer an autosave name of its own, and with it separate
    // stored keys.
    list.push_back({UUID::random(), MenuBarSpacer::kDefaultWidth, std::nullopt});
    commit(std::move(list));
}

void MenuBarSpacerManager::removeSpacer(const UUID& id) {
    std::vector<MenuBarSpacer> list = spacers.get();
    std::erase_if(list, [&](const MenuBarSpacer& spacer) { return spacer.id == id; });
    // Unlike the updates below, this commits even when no spacer had the identifier; the unchanged
    // list is then stored and synced again.
    commit(std::move(list));
}

void MenuBarSpacerManager::updateSpacerWidth(const UUID& id, double width) {
    std::vector<MenuBarSpacer> list = spacers.get();
    const auto found = std::ranges::find(list, id, &MenuBarSpacer::id);
    if (found == list.end()) return;
    // A width of 2 becomes 8 and one of 1000 becomes 300, so callers may pass the raw number.
    found->width = MenuBarSpacer::clampedWidth(width);
    commit(std::move(list));
}

void MenuBarSpacerManager::updateSpacerColor(std::optional<ZelColor> color, const UUID& id) {
    std::vector<MenuBarSpacer> list = spacers.get();
    const auto found = std::ranges::find(list, id, &MenuBarSpacer::id);
    if (found == list.end()) return;
    // An empty colour takes the present one away, and the sync that follows redraws the item as a
    // clear gap.
    found->color = std::move(color);
    commit(std::move(list));
}

bool MenuBarSpacerManager::isSpacerWindow(WindowID window) const {
    // Window numbers start at 1; 0 is no window.
    if (window == 0) return false;
    return std::ranges::any_of(statusItems_, [window](const auto& entry) {
        return entry.second->windowNumber() == window;
    });
}

}  // namespace vell
