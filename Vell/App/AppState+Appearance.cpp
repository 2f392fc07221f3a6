#include "Vell/App/AppState.h"

#include "Platform/Platform.h"
#include "Vell/MenuBar/MenuBarOverlayHost.h"

namespace vell {

void AppState::makeOverlayHost(Platform& platform) {
    if (!menuBarManager_) return;
    overlayHost_ = std::make_shared<const MenuBarOverlayHost>(MenuBarOverlayHost{
        .host = platform.host(),
        .isMenuBarHiddenBySystem = menuBarManager_->isMenuBarHiddenBySystem,
        .isMenuBarPresent = [&windowServer = platform.windowServer()](std::span<const WindowInfo> windows,
                                                                      DisplayID display) {
            return MenuBarManager::isMenuBarPresent(windowServer, windows, display);
        }});
}

void AppState::setUpAppearanceManager() {
    if (overlayHost_) appearanceManager_.setOverlayHost(overlayHost_);
    appearanceManager_.loadConfiguration();
    appearanceManager_.configureCancellables();
}

}  // namespace vell
