#pragma once

#include "Platform/Concurrency/Observable.h"
#include "Platform/Concurrency/Subscription.h"
#include "Platform/Geometry/Geometry.h"
#include "Platform/Graphics/CGImage.h"
#include "Platform/Screens/Screen.h"
#include "Vell/Automation/MenuBarItemTriggerSummary.h"
#include "Vell/ImageCache/CapturedImage.h"
#include "Vell/ItemManager/ItemCache/ItemCache.h"
#include "Vell/Vocabulary/MenuBarAverageColorInfo.h"
#include "Vell/Vocabulary/MenuBarSectionName.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace vell {

class LayoutEditorMoveHost;
class Screens;
class Workspace;

// What the layout bars read of the application: the item manager's cache and new-items placement, the
// always-hidden switch, the menu bar's sampled colour, the displays' bounds, the items' pictures and icons, the
// triggers that control or place items and the tooltip's delay; and the item manager's activation of an item.
// Outlives the bars it serves.
class LayoutBarItemSource {
public:
    virtual ~LayoutBarItemSource() = default;

    virtual const ItemCache& itemCache() const = 0;
    // Where the badge stands among `identifiers` in `section`'s bar; none for every bar but the new-items one.
    virtual std::optional<std::size_t> newItemsInsertionIndex(MenuBarSectionName section,
                                                              const std::vector<std::string>& identifiers) const = 0;
    virtual bool isAlwaysHiddenSectionEnabled() const = 0;
    // Called for every change of the cache, the placement or the always-hidden switch.
    virtual Subscription observeLayoutChanges(std::function<void()> observer) const = 0;
    virtual const Observable<std::optional<MenuBarAverageColorInfo>>& averageColorInfo() const = 0;
    virtual std::vector<Rect> displayBounds() const = 0;
    // The screen showing the active menu bar, else the main screen; none without a screen.
    virtual std::optional<Screen> menuBarScreen() const = 0;

    // The item's picture, the one taken on the current display first.
    virtual std::optional<CapturedImage> itemImage(const MenuBarItem& item) const = 0;
    // Called at once and on every change of the pictures with the one kept under exactly this tag.
    virtual Subscription observeCapturedImage(const MenuBarItemTag& tag,
                                              std::function<void(const std::optional<CapturedImage>&)> observer) const = 0;
    // The owning application's icon drawn for an item; none without one.
    virtual ImageRef fallbackIcon(const MenuBarItem& item) const = 0;
    // Whether items are drawn with their applications' icons instead of their pictures.
    virtual const Observable<bool>& alwaysUseAppIcon() const = 0;
    virtual bool ownerResponds(ProcessID pid) const = 0;

    // The tag identifiers of the items that enabled triggers target.
    virtual const Observable<std::set<std::string>>& controlledIdentifiers() const = 0;
    virtual std::optional<MenuBarItemTriggerSummary> placingTrigger(const std::string& tagIdentifier) const = 0;
    // Seconds before an item's tooltip shows, and the screens it shows on.
    virtual double tooltipDelay() const = 0;
    virtual Screens& screens() const = 0;
    // The running applications that name the items and that the failure alerts read, and the Finder that shows a
    // saved report.
    virtual Workspace& workspace() const = 0;
    // Presses or clicks the real item on the display of the active menu bar; nothing is awaited.
    virtual void activateItem(const MenuBarItem& item) const = 0;
    // The application whose menu bar the drops rearrange; none where the bars only show the cache, and then a
    // drop moves nothing.
    virtual std::weak_ptr<LayoutEditorMoveHost> moveHost() const { return {}; }
};

}  // namespace vell
