#include "Vell/MenuBar/MenuBarSection.h"

#include "Vell/App/AppState.h"
#include "Vell/Foundation/ScreenGeometry.h"
#include "Vell/ItemManager/ItemCacheSource.h"
#include "Vell/MenuBar/MenuBarScreens.h"
#include "Vell/Settings/AppSettings.h"

#include <numeric>

namespace vell {

namespace {

double totalWidth(const std::vector<MenuBarItem>& items) {
    return std::accumulate(items.begin(), items.end(), 0.0,
                           [](double sum, const MenuBarItem& item) { return sum + item.bounds.width(); });
}

}  // namespace

bool MenuBarSection::shouldUseZelBar() const {
    const auto appState = lockedAppState();
    return appState && usesZelBarOn(*appState, MenuBarScreens::activeMenuBarDisplayElseMain());
}

bool MenuBarSection::usesZelBarOn(const AppState& appState, DisplayID display) const {
    AppSettings& settings = appState.settings();
    const DisplayZelBarConfiguration configuration = settings.displaySettings().configuration(display);
    if (configuration.useZelBar) return true;
    if (name_ == MenuBarSectionName::alwaysHidden && configuration.useVellBarForAlwaysHidden) return true;
    const AdvancedSettings& advanced = settings.advanced();
    return advanced.useVellBarOnNotchOverflow.get() && advanced.enableMenuBarItemOverflow.get() &&
           items_.hasItemsEjectedPastNotch();
}

double MenuBarSection::requiredInlineWidth() const {
    const auto appState = lockedAppState();
    if (!appState) return 0;
    const ItemCache& cache = items_.currentItemCache();
    double width = totalWidth(cache.items(MenuBarSectionName::visible)) + totalWidth(cache.items(MenuBarSectionName::hidden));
    if (name_ == MenuBarSectionName::alwaysHidden) width += totalWidth(cache.items(MenuBarSectionName::alwaysHidden));
    return width;
}

InlineSpaceResult MenuBarSection::inlineSpaceCheck(const Screen& screen) const {
    const auto appState = lockedAppState();
    if (!appState) return InlineSpaceResult::noRoom;
    AppSettings& settings = appState->settings();
    return inlineSpaceResult({
        .screenMinX = screen.frame.minX(),
        .rightLimit = screen.visibleFrame.maxX(),
        .notchArea = ScreenGeometry::frameOfNotch(screen),
        .applicationMenuFrame = ScreenGeometry::getApplicationMenuFrame(screen),
        .requiredWidth = requiredInlineWidth(),
        .mayHideApplicationMenus =
            settings.advanced().hideApplicationMenus.get() && !settings.general().hideDockIconWhenToggling.get(),
    });
}

}  // namespace vell
