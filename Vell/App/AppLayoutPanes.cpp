/*
 * Builds the Layout pane and supplies its sections with closures over the application's managers.
 * makeLayoutPane creates the pane and gives it two factories, which call back into this object for
 * the bars and the reset controls when the pane wants them. Both the settings window and the
 * editor popover come through that method, so their bars use one item source and one view mover.
 * Much of what the closures read is looked up when they run, since the menu-bar manager may be
 * made or changed after the dependencies are handed out.
 */
#include "Vell/App/AppLayoutPanes.h"

#include "Platform/AppKit/ColorPanel.h"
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
#include "Vell/MenuBar/MenuBarSpacerManager.h"
#include "Vell/Settings/AppSettings/AppSettings.h"
#include "Vell/UI/Layout/LayoutBar.h"
#include "Vell/UI/Layout/LayoutBarViewMover.h"
#include "Vell/UI/Layout/LayoutResetControls.h"
#include "Vell/UI/Layout/MenuBarLayoutEditorContentView.h"
#include "Vell/UI/Settings/MenuBarLayoutSettingsPane.h"

namespace vell {

// The item source and the mover are made once here and lent by reference to each bar, so the bars
// must be gone before this object is.
AppLayoutPanes::AppLayoutPanes(AppState& appState, WindowServer& windowServer, Workspace& workspace, Host& host,
                               Screens& screens)
    : appState_(appState),
      workspace_(workspace),
      host_(host),
      screens_(screens),
      layoutBarSource_(std::make_unique<const AppLayoutBarItemSource>(appState, screens, windowServer, workspace)),
      layoutBarMover_(std::make_unique<AnimatedLayoutBarViewMover>()) {}

// Defined here because the header only forward-declares the types its unique_ptrs hold, and
// deleting them needs the full definitions.
AppLayoutPanes::~AppLayoutPanes() = default;

// Returns a new widget without a parent, which the caller must own or put into a layout. The
// pane's factories capture this object, so it has to live as long as the pane can still build its
// sections.
QWidget* AppLayoutPanes::makeLayoutPane(MenuBarManager& menuBar, MenuBarSpacerManager& spacers) {
    MenuBarItemManager& items = appState_.itemManager();
    // Read once for the life of the pane. If it is null now, the pane goes on reporting no screen
    // recording, whereas the bars' own check further down asks the application state each time.
    ScreenCapture* capture = appState_.screenCapture();
    return new MenuBarLayoutSettingsPane(
        {.isMenuBarHiddenBySystem = menuBar.isMenuBarHiddenBySystemUserDefaults,
         .advancedSettings = appState_.settings().advanced(),
         .spacers = spacers,
         .groups = {.itemCache = items, .groups = appState_.itemGroupManager(), .workspace = workspace_},
         .isSettingsPaneOpen = appState_.imageCache().isSettingsPaneOpen,
         .navigation = appState_.navigationState(),
         .hasScreenRecording = [capture] { return capture && capture->cachedCheckPermissions(false); },
         .areControlItemsMissing = items.areControlItemsMissing(),
         .colorPanel = ColorPanel::shared(),
         .host = host_,
         .makeLayoutBars = [this] { return new LayoutBarsSection(layoutBarsDependencies()); },
         .makeResetControls =
             [this] { return new LayoutResetControls(layoutResetDependencies(), layoutResetInputs()); }});
}

// Static because the popover's factory must own a share of the panes: the shared pointer moves
// into the closure and keeps them alive. The menu-bar manager and the spacers are captured by
// reference only, so they must outlive the panel's use of the factory. Each call of the factory
// makes a new pane inside a new content view.
void AppLayoutPanes::setUpLayoutEditor(std::shared_ptr<AppLayoutPanes> panes, MenuBarLayoutEditorPanel& panel,
                                       MenuBarManager& menuBar, MenuBarSpacerManager& spacers,
                                       MenuBarEditorPopover::Presentation presentation) {
    const QSize size = MenuBarLayoutEditorContentView::kPreferredSize;
    // Qt gives the preferred size in whole numbers while the panel takes doubles, hence the casts;
    // braces would reject the narrowing from a non-constant int.
    panel.performSetup(
        {.presentation = std::move(presentation),
         .makeEditor = [panes = std::move(panes), &menuBar, &spacers](std::function<void()> onDone) -> QWidget* {
             return new MenuBarLayoutEditorContentView(panes->makeLayoutPane(menuBar, spacers), std::move(onDone));
         },
         .contentSize = Size{static_cast<double>(size.width()), static_cast<double>(size.height())}});
}

LayoutBarsSectionDependencies AppLayoutPanes::layoutBarsDependencies() {
    // These local references are what the model's closures capture. A closure then refers to the
    // manager itself and not to this object or to a local, so it stays valid after this call
    // returns and needs only the application's parts to live on. The bar factory at the end is the
    // exception and captures this.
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
                      // Three answers are possible: nullopt when the manager or the section does
                      // not exist, otherwise true or false as the section's status item is
                      // visible. The manager is fetched at each call because it may have been made
                      // since the last one.
                      MenuBarManager* menuBar = appState.menuBarManager();
                      MenuBarSection* section = menuBar ? menuBar->section(name) : nullptr;
                      if (!section) return std::nullopt;
                      return section->controlItem().storage().statusItem().isVisible();
                  },
                  // Switching a section on shows its divider on a later turn, which brings its row.
                  .observeDividers = [&appState](std::function<void()> observer) {
                      SubscriptionSet dividers;
                      MenuBarManager* menuBar = appState.menuBarManager();
                      // Watches the sections that exist at this moment. With no menu-bar manager
                      // the set stays empty and the observer is never called, even if a manager is
                      // made later; the caller would have to observe again.
                      for (const MenuBarSectionName name : kAllMenuBarSectionNames) {
                          MenuBarSection* section = menuBar ? menuBar->section(name) : nullptr;
                          if (!section) continue;
                          // The observer is copied into each closure, since several dividers
                          // report to it. The new visibility is dropped, and dividerShows gives
                          // the current one.
                          dividers.add(section->controlItem().statusItemVisibility().observe(
                              [observer](bool) { observer(); }));
                      }
                      return std::move(dividers).asSubscription();
                  },
                  .sortSection = [&items](MenuBarSectionName section) { items.sortSection(section); },
                  .cacheItems = [&items] {
                      return items.cacheItemsRegardless(std::nullopt,
                                                        CacheOptions{.skipRecentMoveCheck = true, .resolveSourcePID = true});
                  },
                  .updateImages = [&appState] {
                      // The three sections are named outright, without looking at whether the
                      // always-hidden one is switched on.
                      return appState.imageCache().forceUpdateCache(
                          {MenuBarSectionName::visible, MenuBarSectionName::hidden, MenuBarSectionName::alwaysHidden},
                          std::nullopt);
                  },
                  .imageCount = [&appState] { return appState.imageCache().images.get().size(); },
                  .hasScreenRecording = [&appState] {
                      return appState.screenCapture() && appState.screenCapture()->cachedCheckPermissions(false);
                  },
                  .screenCount = [&screens] { return screens.screens().size(); },
                  .screenWithActiveMenuBar = [] { return ScreenGeometry::screenWithActiveMenuBar(); },
                  .mainScreen = [&screens] { return screens.mainScreen(); },
                  .observeDisplayChanges = [&screens, &workspace](std::function<void()> observer) {
                      // Two events can change which screen the bars should follow: a change in the
                      // display arrangement, and another application becoming active, which can
                      // move the active menu bar to a different display while the arrangement
                      // stays the same.
                      SubscriptionSet both;
                      both.add(screens.parameterChanges().sink([observer](ScreenParametersChange) { observer(); }));
                      // The filter comes before the hop to the main run loop, so notifications of
                      // other kinds queue no work there. The observer therefore hears of an
                      // activation on the main loop and not inside the workspace's own delivery.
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
            // Each section gets its own bar, but they all take the same source and mover. The
            // container dependencies are asked for anew for each bar.
            return new LayoutBar(*layoutBarSource_, section, appState_.itemContainerDependencies(host_),
                                 *layoutBarMover_);
        },
    };
}

LayoutResetControlsDependencies AppLayoutPanes::layoutResetDependencies() {
    MenuBarItemManager& items = appState_.itemManager();
    // The reset closure captures the item manager and not this object. The set for running resets
    // belongs to this object and not to the controls, so it is not destroyed along with them.
    return {.resetLayout = [&items](LayoutResetTarget target) { return items.resetLayout(target); },
            .resets = layoutResets_,
            .mainLoop = mainExecutor()};
}

LayoutResetControlsInputs AppLayoutPanes::layoutResetInputs() {
    // Hands over observables and not their present values, so the controls can follow a change
    // while they are on show.
    return {.controlItemsMissing = appState_.itemManager().areControlItemsMissing(),
            .alwaysHiddenEnabled = appState_.settings().advanced().enableAlwaysHiddenSection.observable()};
}

}  // namespace vell
