/*
 * Works out whether a section belongs in the Zel bar or fits inline in the menu bar. The first
 * answer comes from the display's settings and from items pushed past the notch, the second from
 * cached item widths set against the screen's geometry.
 */
#include "Vell/MenuBar/MenuBarSection.h"

#include "Platform/Concurrency/MainActor.h"
#include "Vell/Foundation/ScreenGeometry.h"
#include "Vell/ItemManager/ItemCacheSource.h"
#include "Vell/MenuBar/MenuBarScreens.h"
#include "Vell/Settings/AdvancedSettings.h"
#include "Vell/Settings/DisplaySettingsManager.h"
#include "Vell/Settings/GeneralSettings.h"

#include <numeric>

namespace vell {

namespace {

double totalWidth(const std::vector<MenuBarItem>& items) {
    // The 0.0 makes the running sum a double; an integer 0 would truncate it at every step.
    return std::accumulate(items.begin(), items.end(), 0.0,
                           [](double sum, const MenuBarItem& item) { return sum + item.bounds.width(); });
}

}  // namespace

bool MenuBarSection::shouldUseZelBar() const {
    return isStarted_ && usesZelBarOn(MenuBarScreens::activeMenuBarDisplayElseMain());
}

bool MenuBarSection::usesZelBarOn(DisplayID display) const {
    const DisplayZelBarConfiguration configuration = displays_.configuration(display);
    if (configuration.useZelBar) return true;
    // This setting counts for the always-hidden section alone; the hidden one goes on to the
    // overflow test.
    if (name_ == MenuBarSectionName::alwaysHidden && configuration.useVellBarForAlwaysHidden) return true;
    return advanced_.useVellBarOnNotchOverflow.get() && advanced_.enableMenuBarItemOverflow.get() &&
           items_.hasItemsEjectedPastNotch();
}

double MenuBarSection::requiredInlineWidth() const {
    requireMainActor();
    if (!isStarted_) return 0;
    const ItemCache& cache = items_.currentItemCache();
    // Showing a section inline also needs room for those before it: with widths of 200 visible,
    // 150 hidden and 100 always hidden, the hidden section needs 350 and the always-hidden one
    // 450.
    double width = totalWidth(cache.items(MenuBarSectionName::visible)) + totalWidth(cache.items(MenuBarSectionName::hidden));
    if (name_ == MenuBarSectionName::alwaysHidden) width += totalWidth(cache.items(MenuBarSectionName::alwaysHidden));
    return width;
}

InlineSpaceResult MenuBarSection::inlineSpaceCheck(const Screen& screen) const {
    requireMainActor();
    // An unstarted section reports no room, since its required width of 0 would otherwise seem to
    // fit.
    if (!isStarted_) return InlineSpaceResult::noRoom;
    return inlineSpaceResult({
        .screenMinX = screen.frame.minX(),
        .rightLimit = screen.visibleFrame.maxX(),
        .notchArea = ScreenGeometry::frameOfNotch(screen),
        .applicationMenuFrame = ScreenGeometry::getApplicationMenuFrame(screen),
        .requiredWidth = requiredInlineWidth(),
        .mayHideApplicationMenus =
            advanced_.hideApplicationMenus.get() && !general_.hideDockIconWhenToggling.get(),
    });
}

}  // namespace vell
