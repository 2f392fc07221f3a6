#include "Vell/App/AppState.h"

#include "Vell/ImageCache/MenuBarItemIconFallback.h"

namespace vell {

std::vector<MenuBarItem> AppState::managedItems() const { return itemManager_->itemCache.get().managedItems(); }

std::optional<ContinuousInstant> AppState::lastMoveOperationTimestamp() const {
    return itemManager_->lastMoveOperationTimestamp.get();
}

Task<void> AppState::rehideTemporarilyShownItems() {
    return itemManager_->rehideTemporarilyShownItems(true, false);
}

Task<void> AppState::cacheItemsIfNeeded() { return itemManager_->cacheItemsIfNeeded(); }

Task<void> AppState::updateImageCache() { return imageCache_->updateCacheForCurrentDemand(); }

void AppState::logImageCacheStatus(const std::string& reason) { imageCache_->logCacheStatus(reason); }

void AppState::pruneFallbackIcons() { MenuBarItemIconFallback::pruneToRunningApplications(); }

void AppState::openSettingsWindow() {
    activate(ActivationPolicy::regular);
    openWindow(ZelWindowIdentifier::settings);
}

}  // namespace vell
