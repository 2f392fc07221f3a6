/*
 * Connects the menu-bar overlays to the running application. makeOverlayHost gathers what an
 * overlay needs, as closures and as pointers into the menu-bar manager and this state, and
 * setUpAppearanceManager passes it on. The first must run before the second, and only after the
 * menu-bar manager is set; otherwise the appearance manager is set up without a host.
 */
#include "Vell/App/AppState.h"

#include "Platform/Platform.h"
#include "Vell/Input/EventMonitor.h"
#include "Vell/Items/MenuBarItemReader.h"
#include "Vell/MenuBar/Appearance/MenuBarOverlayHost.h"
#include "Vell/MenuBar/Appearance/Views/MenuBarOverlayPanel.h"
#include "Vell/MenuBar/MenuBarSection.h"

namespace vell {

void AppState::makeOverlayHost(Platform& platform) {
    if (!menuBarManager_) return;
    std::vector<const Observable<std::optional<Rect>>*> controlItemFrames;
    // Collects pointers and not values, so overlays can follow the frames as they move. The list
    // is fixed here: a section added later would not be in it, and the present ones must outlive
    // the host.
    for (const auto& section : menuBarManager_->sections()) controlItemFrames.push_back(&section->controlItem().onScreenFrame);
    overlayHost_ = std::make_shared<const MenuBarOverlayHost>(MenuBarOverlayHost{
        .host = platform.host(),
        .isMenuBarHiddenBySystem = menuBarManager_->isMenuBarHiddenBySystem,
        .isMenuBarPresent = [&windowServer = platform.windowServer()](std::span<const WindowInfo> windows,
                                                                      DisplayID display) {
            return MenuBarManager::isMenuBarPresent(windowServer, windows, display);
        },
        .watchLeftMouseUps = [&events = platform.events()](std::function<void()> receiver) {
            return EventMonitor::EventPublisher(events, eventMaskBit(EventType::leftMouseUp),
                                                EventMonitor::Scope::universal)
                .sink([receiver = std::move(receiver)](const Event&) { receiver(); });
        },
        .averageColors = &menuBarManager_->averageColors,
        .wallpaperPalettes = &menuBarManager_->wallpaperPalettes,
        .isDraggingMenuBarItem = &isDraggingMenuBarItem,
        .controlItemFrames = std::move(controlItemFrames),
        .menuBarItemWindows = [this](DisplayID display) {
            // Before there is a reader, the answer is an empty list and not an error.
            return itemReader_ ? itemReader_->getMenuBarItemWindows(display, MenuBarWindowListOption::onScreen)
                               : std::vector<WindowInfo>{};
        },
        .makeOverlay = &MenuBarOverlayPanel::make});
}

void AppState::setUpAppearanceManager() {
    // The host goes in before the configuration is loaded and observed, so that it is in place
    // when those steps take effect.
    if (overlayHost_) appearanceManager_.setOverlayHost(overlayHost_);
    appearanceManager_.loadConfiguration();
    appearanceManager_.configureCancellables();
}

}  // namespace vell
