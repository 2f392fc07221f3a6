#pragma once

#include "Platform/Concurrency/Observable.h"
#include "Platform/Concurrency/Subscription.h"
#include "Platform/Geometry/Geometry.h"
#include "Vell/ItemManager/ItemCache.h"
#include "Vell/MenuBar/MenuBarAverageColorInfo.h"
#include "Vell/MenuBar/MenuBarSectionName.h"
#include "Vell/UI/LayoutBarItemTooltip.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace vell {

// What the layout bars read of the application: the item manager's cache and new-items placement, the
// always-hidden switch, the menu bar's sampled colour, the displays' bounds and the triggers that control or place
// items; and the item manager's activation of an item. Outlives the bars it serves.
class LayoutBarItemSource {
public:
    virtual ~LayoutBarItemSource() = default;

    virtual const ItemCache& itemCache() const = 0;
    // Where the badge stands among `identifiers` in `section`'s bar; none for every bar but the new-items one.
    virtual std::optional<std::size_t> newItemsInsertionIndex(MenuBarSectionName section,
                                                              const std::vector<std::string>& identifiers) const = 0;
    // Called for every change of the cache, the placement or the always-hidden switch.
    virtual Subscription observeLayoutChanges(std::function<void()> observer) const = 0;
    virtual const Observable<std::optional<MenuBarAverageColorInfo>>& averageColorInfo() const = 0;
    virtual std::vector<Rect> displayBounds() const = 0;
    // The tag identifiers of the items that enabled triggers target.
    virtual const Observable<std::set<std::string>>& controlledIdentifiers() const = 0;
    virtual std::optional<LayoutBarPlacingTrigger> placingTrigger(const std::string& tagIdentifier) const = 0;
    // Presses or clicks the real item on the display of the active menu bar; nothing is awaited.
    virtual void activateItem(const MenuBarItem& item) const = 0;
};

}  // namespace vell
