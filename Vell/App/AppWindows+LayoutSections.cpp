/*
 * Assembles the callbacks through which the layout bars and the layout reset controls reach the
 * application. The callbacks ask the item manager, image cache, menu-bar manager and screens when
 * they are called, so the widgets work on current state and not on a copy taken here. They hold
 * references, so the application state, the screens, the workspace and this object must outlive
 * them.
 */
#include "Vell/App/AppWindows.h"

#include "Platform/Concurrency/Filter.h"
#include "Platform/Concurrency/MainActor.h"
#include "Platform/Concurrency/ReceiveOn.h"
#include "Platform/Concurrency/RunLoop.h"
#include "Platform/Concurrency/SubscriptionSet.h"
#include "Platform/Screens/Screens.h"
#include "Platform/StatusBar/StatusItem.h"
#include "Platform/Workspace/Workspace.h"
#include "Vell/App/AppLayoutBarItemSource.h"
#include "Vell/App/AppState.h"
#include "Vell/Foundation/ScreenCapture.h"
#include "Vell/Foundation/ScreenGeometry.h"
#include "Vell/ImageCache/MenuBarItemImageCache.h"
#include "Vell/ItemManager/ControlItems/ControlItem.h"
#include "Vell/ItemManager/MenuBarItemManager.h"
#include "Vell/MenuBar/MenuBarManager.h"
#include "Vell/MenuBar/MenuBarSection.h"
#include "Vell/UI/LayoutBar.h"
#include "Vell/UI/LayoutResetControls.h"

namespace vell {

LayoutBarsSectionDependencies AppWindows::layoutBarsDependencies() {
    // These locals are references, so a closure that captures one refers to the object itself and
    // stays valid after this method returns.
    MenuBarItemManager& items = appState_.itemManager();
    AppState& appState = appState_;
    Screens& screens = screens_;
    Workspace& workspace = workspace_;
    return {
        .model = {.itemCache = [&items]() -> const ItemCache& { return items.itemCache.get(); },
                  .observeItemCache = [&items](std::function<void()> observer) {
                      return items.itemCache.observe(std::move(observer));
                  },
                  .areControlItemsMissing = [&items] { return items.areControlItemsMissing().get(); },
                  .dividerShows = [&appState](MenuBarSectionName name) -> std::optional<bool> {
                      // The menu-bar manager is looked up at each call because it may be null. An
                      // empty result means there is no such section, which differs from false,
                      // where the section exists and its status item is not visible.
                      MenuBarManager* menuBar = appState.menuBarManager();
                      MenuBarSection* section = menuBar ? menuBar->section(name) : nullptr;
                      if (!section) return std::nullopt;
                      return section->controlItem().storage().statusItem().isVisible();
                  },
                  .sortSection = [&items](MenuBarSectionName section) { items.sortSection(section); },
                  .cacheItems = [&items] {
                      return items.cacheItemsRegardless(std::nullopt,
                                                        CacheOptions{.skipRecentMoveCheck = true, .resolveSourcePID = true});
                  },
                  .updateImages = [&appState] {
                      return appState.imageCache().forceUpdateCache(
                          {MenuBarSectionName::visible, MenuBarSectionName::hidden, MenuBarSectionName::alwaysHidden},
                          std::nullopt);
                  },
                  .imageCount = [&appState] { return appState.imageCache().images.get().size(); },
                  .hasScreenRecording = [&appState] {
                      // Without a screen capture object the test stops at the null check and
                      // reports no permission.
                      return appState.screenCapture() && appState.screenCapture()->cachedCheckPermissions(false);
                  },
                  .screenCount = [&screens] { return screens.screens().size(); },
                  .screenWithActiveMenuBar = [] { return ScreenGeometry::screenWithActiveMenuBar(); },
                  .mainScreen = [&screens] { return screens.mainScreen(); },
                  .observeDisplayChanges = [&screens, &workspace](std::function<void()> observer) {
                      // Two sources feed one observer, so each sink holds its own copy of it, and
                      // the set is returned as a single subscription that covers both.
                      SubscriptionSet both;
                      both.add(screens.parameterChanges().sink([observer](ScreenParametersChange) { observer(); }));
                      // The active menu bar can move to another screen when an application is
                      // activated, with no change of screen parameters. Filtering comes before the
                      // hop to the main run loop, so other workspace notifications are dropped
                      // without being queued there.
                      both.add(workspace.notifications() | filter([](const WorkspaceNotification& notification) {
                                   return notification.kind == WorkspaceNotificationKind::didActivateApplication;
                               }) |
                               receiveOn(RunLoop::main()) |
                               sink([observer](const WorkspaceNotification&) { observer(); }));
                      return std::move(both).asSubscription();
                  },
                  .diagLog = DiagLog("MenuBarLayoutPane"),
                  .mainLoop = mainExecutor()},
        .makeBar = [this](MenuBarSectionName section) -> QWidget* {
            // Both layoutBarSource_ and layoutBarMover_ are dereferenced when a bar is made, so
            // they must be set by then. The bar is given no parent here, so the caller has to take
            // ownership.
            return new LayoutBar(*layoutBarSource_, section, appState_.itemContainerDependencies(host_),
                                 *layoutBarMover_);
        },
    };
}

LayoutResetControlsDependencies AppWindows::layoutResetDependencies() {
    MenuBarItemManager& items = appState_.itemManager();
    return {.resetLayout = [&items](LayoutResetTarget target) { return items.resetLayout(target); },
            .resets = layoutResets_,
            .mainLoop = mainExecutor()};
}

// Passes on the observables themselves and not their current values, unlike the model above, which
// reads areControlItemsMissing with get() at each call.
LayoutResetControlsInputs AppWindows::layoutResetInputs() {
    return {.controlItemsMissing = appState_.itemManager().areControlItemsMissing(),
            .alwaysHiddenEnabled = appState_.settings().advanced().enableAlwaysHiddenSection.observable()};
}

}  // namespace vell
