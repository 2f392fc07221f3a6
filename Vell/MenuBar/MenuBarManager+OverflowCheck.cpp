/*
 * Works out whether a section shown inline collides with the application menus, and hides the
 * menus if it does. After a short delay the check measures the menus, reads the items on the
 * active space, picks the control item that marks the section and takes the section's width from
 * the item cache. The geometry then goes to applicationMenusOverflow for the verdict.
 */
#include "Vell/MenuBar/MenuBarManager.h"

#include "Platform/Concurrency/Sleep.h"
#include "Vell/ItemManager/ItemCacheSource.h"
#include "Vell/Foundation/ScreenGeometry.h"
#include "Vell/Items/MenuBarItemReader.h"
#include "Vell/MenuBar/ApplicationMenusOverflow.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <numeric>

namespace vell {

namespace {

constexpr Duration kOverflowCheckDelay = std::chrono::milliseconds(50);
// Items further than this from the menus' top edge are on another display's bar.
constexpr double kSameBarTolerance = 50;

// Adds up the item widths, so items of 20, 30 and 25 give 75 and an empty section gives 0. Gaps
// between items are not counted.
double cachedWidth(const ItemCacheSource& cache, MenuBarSectionName section) {
    const auto& items = cache.currentItemCache().items(section);
    return std::accumulate(items.begin(), items.end(), 0.0,
                           [](double sum, const MenuBarItem& item) { return sum + item.bounds.width(); });
}

}  // namespace

// Hides the menus when the section shown inline reaches past the room right of them; never shows them.
Task<void> MenuBarManager::checkApplicationMenusOverflow(MenuBarManager* manager, Screen screen, bool isHiddenShownInline,
                                                        bool isAlwaysHiddenShownInline) {
    co_await sleepUnlessCancelled(kOverflowCheckDelay);
    if (isTaskCancelled()) co_return;
    const auto menus = ScreenGeometry::getApplicationMenuFrame(screen);
    if (!menus) co_return;
    auto reading = manager->reader_.currentItems(std::nullopt, MenuBarWindowListOption::activeSpace, true);
    std::vector<MenuBarItem> items = co_await std::move(reading);
    if (isTaskCancelled()) co_return;
    // With the menus' top edge at 0, an item at 49 stays and one at 50 is dropped.
    std::erase_if(items, [&](const MenuBarItem& item) {
        return std::abs(item.bounds.minY() - menus->minY()) >= kSameBarTolerance;
    });
    // Both pointers lead into items, so the vector must not change from here on. Searching after
    // the removal also keeps a control item on another display from serving as the reference.
    const MenuBarItem* hidden = MenuBarItem::first(MenuBarItemTag::hiddenControlItem(), items);
    const MenuBarItem* alwaysHidden = MenuBarItem::first(MenuBarItemTag::alwaysHiddenControlItem(), items);

    Rect reference;
    double width = 0;
    // The always-hidden section takes precedence when both are shown inline. If neither branch
    // applies, the check goes on with a default rectangle and a width of 0.
    if (isAlwaysHiddenShownInline && alwaysHidden) {
        reference = alwaysHidden->bounds;
        width = cachedWidth(manager->items_, MenuBarSectionName::alwaysHidden);
    } else if (isHiddenShownInline && hidden) {
        reference = hidden->bounds;
        width = cachedWidth(manager->items_, MenuBarSectionName::hidden);
    }
    if (applicationMenusOverflow({.referenceControlItem = reference,
                                  .sectionWidth = width,
                                  .applicationMenuFrame = *menus,
                                  .visibleMaxX = screen.visibleFrame.maxX(),
                                  .notchArea = ScreenGeometry::frameOfNotch(screen)})) {
        manager->hideApplicationMenus(false);
    }
}

}  // namespace vell
