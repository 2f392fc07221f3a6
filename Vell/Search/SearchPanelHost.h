#pragma once

#include "Platform/Concurrency/Clock.h"
#include "Platform/Concurrency/Task.h"
#include "Vell/Items/MenuBarItem.h"

#include <optional>
#include <string>
#include <vector>

namespace vell {

// What the search panel asks of the application while it is open: the managed items and the time of the last
// move, the work that brings the items and their images up to date when it opens, and the way to the settings.
// The application state answers. Main thread only.
class SearchPanelHost {
public:
    // The items of the three sections in the item cache, visible first.
    virtual std::vector<MenuBarItem> managedItems() const = 0;
    virtual std::optional<ContinuousInstant> lastMoveOperationTimestamp() const = 0;
    virtual Task<void> rehideTemporarilyShownItems() = 0;
    virtual Task<void> cacheItemsIfNeeded() = 0;
    // The images of whoever needs them now, the open panel among them.
    virtual Task<void> updateImageCache() = 0;
    virtual void logImageCacheStatus(const std::string& reason) = 0;
    // Drops the fallback icons of applications that no longer run.
    virtual void pruneFallbackIcons() = 0;
    // Activates the application with the regular policy, then opens its settings window.
    virtual void openSettingsWindow() = 0;

protected:
    ~SearchPanelHost() = default;
};

}  // namespace vell
