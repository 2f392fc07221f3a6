#include "Vell/ImageCache/MenuBarItemImageCache.h"

#include "Vell/App/AppState.h"
#include "Vell/Settings/AppSettings.h"

namespace vell {

ImageDemand MenuBarItemImageCache::currentImageDemand() const {
    const std::shared_ptr<AppState> state = appState();
    if (!state) return {};
    AppNavigationState& navigation = state->navigationState();
    return ImageDemand{
        .isZelBarPresented = navigation.isZelBarPresented.get(),
        .isSearchPresented = navigation.isSearchPresented.get(),
        .isAppFrontmost = navigation.isAppFrontmost.get(),
        .isSettingsPresented = navigation.isSettingsPresented.get(),
        .settingsPane = navigation.settingsNavigationIdentifier.get(),
        .isItemHotkeyListExpanded = isItemHotkeyListExpanded(),
        .alwaysUseAppIcon = state->settings().advanced().alwaysUseAppIconForMenuBarItems.get(),
    };
}

Task<void> MenuBarItemImageCache::runDemandDrivenUpdate(bool layoutPane) {
    const ImageDemand demand = currentImageDemand();
    if (demand.needsImages()) {
        auto updating = updateCacheForCurrentDemand(demand);
        co_await std::move(updating);
    } else if (layoutPane && isSettingsPaneOpen.get()) {
        std::vector<MenuBarSectionName> sections{MenuBarSectionName::visible, MenuBarSectionName::hidden,
                                                 MenuBarSectionName::alwaysHidden};
        auto updating = updateCache(std::move(sections), false, true, demand);
        co_await std::move(updating);
    }
}

void MenuBarItemImageCache::updateLiveRefreshState() {
    if (hasAppState()) return;
    liveRefreshTask.cancel();
    liveRefreshTask = {};
}

}  // namespace vell
