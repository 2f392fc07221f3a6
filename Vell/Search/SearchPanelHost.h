#pragma once

#include "Platform/Concurrency/Clock.h"
#include "Platform/Concurrency/Subscription.h"
#include "Platform/Concurrency/Task.h"
#include "Platform/Graphics/CGImage.h"
#include "Vell/ImageCache/CapturedImage.h"
#include "Vell/ItemManager/ItemCache/ItemCache.h"
#include "Vell/Items/MenuBarItem.h"
#include "Vell/MenuBar/Appearance/MenuBarItemContainerDependencies.h"

#include <functional>

#include <optional>
#include <string>
#include <vector>

namespace vell {

class AdvancedSettings;

// What the search panel asks of the application while it is open: the managed items and the time of the last
// move, the work that brings the items and their images up to date when it opens, and the way to the settings;
// for its list, the item cache by section, the settings it is built by, which sections are enabled, the items'
// pictures and icons, the menu bar's colours behind the pictures, and the activation of the chosen item. The
// application state answers. Main thread only.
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

    // The item cache now, and a call after each change of it.
    virtual const ItemCache& itemCache() const = 0;
    virtual Subscription observeItemCache(std::function<void()> observer) const = 0;
    virtual AdvancedSettings& advancedSettings() = 0;
    // Whether the menu bar's section of the name is enabled; none when it has no such section.
    virtual std::optional<bool> isSectionEnabled(MenuBarSectionName name) const = 0;
    // Presses or clicks the item where it is, or shows it for a while and clicks it, on the display.
    virtual Task<void> activateItem(const MenuBarItem& item, DisplayID displayID) = 0;
    // The item's captured picture; none without one.
    virtual std::optional<CapturedImage> itemImage(const MenuBarItemTag& tag) = 0;
    // The application icon drawn for the item; none without one.
    virtual ImageRef fallbackIcon(const MenuBarItem& item) = 0;
    // What a backdrop in the menu bar's colours follows, the machine's appearance read through `system`.
    virtual MenuBarItemContainerDependencies itemContainerDependencies(Host& system) = 0;

protected:
    ~SearchPanelHost() = default;
};

}  // namespace vell
