/*
 * Passes requests for items, pictures, icons and settings on to the parts of the state that answer
 * them. The item manager and the image cache are used without a check and must exist before these
 * methods are called, while a missing menu bar manager is answered with nullopt. Methods that
 * return a task hand back the manager's own, so the caller decides whether to await it.
 */
#include "Vell/App/AppState.h"

#include "Platform/Platform.h"
#include "Vell/Items/MenuBarItemIconFallback.h"
#include "Vell/MenuBar/MenuBarSection.h"
#include "Vell/Settings/AppSettings/AppSettings.h"

namespace vell {

std::vector<MenuBarItem> AppState::managedItems() const { return itemManager_->itemCache.get().managedItems(); }

std::optional<ContinuousInstant> AppState::lastMoveOperationTimestamp() const {
    return itemManager_->moves().lastMoveOperationTimestamp().get();
}

Task<void> AppState::rehideTemporarilyShownItems() {
    return itemManager_->rehideTemporarilyShownItems(true, false);
}

Task<void> AppState::cacheItemsIfNeeded() { return itemManager_->cacheItemsIfNeeded(); }

Task<void> AppState::updateImageCache() { return imageCache_->updateCacheForCurrentDemand(); }

void AppState::logImageCacheStatus(const std::string& reason) { imageCache_->logCacheStatus(reason); }

void AppState::pruneFallbackIcons() { MenuBarItemIconFallback::pruneToRunningApplications(platform_.workspace()); }

void AppState::openSettingsWindow() {
    // Vell becomes a regular, active application before the window opens; the settings window
    // observer returns it to the accessory policy when the window is hidden.
    activate(ActivationPolicy::regular);
    openWindow(ZelWindowIdentifier::settings);
}

const ItemCache& AppState::itemCache() const { return itemManager_->currentItemCache(); }

// The observer is called without a value and can read the new contents through itemCache().
Subscription AppState::observeItemCache(std::function<void()> observer) const {
    return itemManager_->observeItemCache(std::move(observer));
}

AdvancedSettings& AppState::advancedSettings() { return settings().advanced(); }

// Tells a missing section from a disabled one: nullopt means there is no manager or no such
// section, false that the section exists but is off.
std::optional<bool> AppState::isSectionEnabled(MenuBarSectionName name) const {
    const MenuBarSection* section = menuBarManager_ ? menuBarManager_->section(name) : nullptr;
    return section ? std::optional<bool>(section->isEnabled()) : std::nullopt;
}

Task<void> AppState::activateItem(const MenuBarItem& item, DisplayID displayID) {
    return itemManager_->activateItem(item, displayID);
}

std::optional<CapturedImage> AppState::itemImage(const MenuBarItemTag& tag) { return imageCache_->image(tag); }

ImageRef AppState::fallbackIcon(const MenuBarItem& item) {
    return MenuBarItemIconFallback::fallbackIcon(platform_.workspace(), item);
}

MenuBarItemContainerDependencies AppState::itemContainerDependencies(Host& system) {
    return {.configuration = appearanceManager_.configuration, .activeSpace = activeSpace, .host = system};
}

}  // namespace vell
