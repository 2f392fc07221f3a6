/*
 * Answers the layout bars' questions by asking the application's managers at the moment of each
 * call, without caching what it reads. Some answers are references to live objects, so what a
 * caller sees through them can change later. The observe methods combine or narrow what the
 * managers publish and hand back one subscription for the caller to hold. Control goes the other
 * way through activateItem, which starts a task on the main run loop, and moveHost, which lends
 * out the application state itself.
 */
#include "Vell/App/AppLayoutBarItemSource.h"

#include "Platform/Concurrency/MainActor.h"
#include "Platform/Concurrency/RunLoop.h"
#include "Platform/Screens/Screens.h"
#include "Platform/WindowServer/WindowServer.h"
#include "Shared/WindowServer/Bridging.h"
#include "Vell/App/AppState.h"
#include "Vell/Foundation/ScreenGeometry.h"
#include "Vell/Items/MenuBarItemReader.h"
#include "Vell/Settings/AppSettings/AppSettings.h"

#include <utility>

namespace vell {

AppLayoutBarItemSource::AppLayoutBarItemSource(AppState& appState, Screens& screens, WindowServer& windowServer,
                                               Workspace& workspace)
    : appState_(appState), screens_(screens), windowServer_(windowServer), workspace_(workspace) {
    requireMainActor();
}

const ItemCache& AppLayoutBarItemSource::itemCache() const { return appState_.itemManager().itemCache.get(); }

std::optional<std::size_t> AppLayoutBarItemSource::newItemsInsertionIndex(
    MenuBarSectionName section, const std::vector<std::string>& identifiers) const {
    return appState_.itemManager().newItemsInsertionIndex(section, identifiers);
}

bool AppLayoutBarItemSource::isAlwaysHiddenSectionEnabled() const {
    return appState_.settings().advanced().enableAlwaysHiddenSection.get();
}

Subscription AppLayoutBarItemSource::observeLayoutChanges(std::function<void()> observer) const {
    requireMainActor();
    MenuBarItemManager& items = appState_.itemManager();
    // The three sources below share one function object, so an observer that keeps state sees a
    // single copy of it whichever source fires. It is freed when the last closure holding it goes.
    auto shared = std::make_shared<std::function<void()>>(std::move(observer));
    const auto tell = [shared] { (*shared)(); };
    Subscription cache = items.itemCache.observe(tell);
    Subscription placement = items.layoutStore().newItemsPlacement().observe(tell);
    Subscription alwaysHidden =
        appState_.settings().advanced().enableAlwaysHiddenSection.observable().observe([shared](bool) { (*shared)(); });
    // The three subscriptions move into one cancel action, so the caller ends them together. The
    // closure is mutable because a const capture could not be moved from or cancelled.
    return Subscription([cache = std::move(cache), placement = std::move(placement),
                         alwaysHidden = std::move(alwaysHidden)]() mutable {
        cache.cancel();
        placement.cancel();
        alwaysHidden.cancel();
    });
}

const Observable<std::optional<MenuBarAverageColorInfo>>& AppLayoutBarItemSource::averageColorInfo() const {
    requireMainActor();
    const MenuBarManager* menuBar = appState_.menuBarManager();
    // The choice is made once per call. A caller that got noColour_ holds an observable that never
    // changes, so it must ask again after the menu-bar manager is made to follow the sampled
    // colour.
    return menuBar ? menuBar->averageColorInfo : noColour_;
}

std::vector<Rect> AppLayoutBarItemSource::displayBounds() const {
    requireMainActor();
    std::vector<Rect> bounds;
    // The result has one rectangle per screen in the order of screens(), so index i belongs to
    // screen i. The bounds come from the window server by display ID, not from the Screen value.
    for (const Screen& screen : screens_.screens()) {
        bounds.push_back(windowServer_.displayBounds(screen.displayID));
    }
    return bounds;
}

std::optional<Screen> AppLayoutBarItemSource::menuBarScreen() const {
    requireMainActor();
    // The main screen is only the second choice, for when no screen is found with the active menu
    // bar. If there is no main screen either, the result is empty.
    if (std::optional<Screen> screen = ScreenGeometry::screenWithActiveMenuBar()) return screen;
    return screens_.mainScreen();
}

std::optional<CapturedImage> AppLayoutBarItemSource::itemImage(const MenuBarItem& item) const {
    return appState_.imageCache().image(item.tag);
}

Subscription AppLayoutBarItemSource::observeCapturedImage(
    const MenuBarItemTag& tag, std::function<void(const std::optional<CapturedImage>&)> observer) const {
    requireMainActor();
    const auto& images = appState_.imageCache().images;
    // Looks the tag up afresh at each call, so a picture that has left the cache yields nullopt
    // and not the last one seen. It holds the cache's observable by reference, and the
    // subscription must not outlive that cache.
    const auto current = [&images, tag] {
        const auto found = images.get().find(tag);
        return found != images.get().end() ? std::optional(found->second) : std::nullopt;
    };
    // The observer hears the current picture before this method returns, and this call must come
    // before the move below empties it. Afterwards it runs whenever the image map publishes, even
    // if the change was to another tag's picture.
    observer(current());
    return images.observe([observer = std::move(observer), current] { observer(current()); });
}

ImageRef AppLayoutBarItemSource::fallbackIcon(const MenuBarItem& item) const {
    return appState_.fallbackIcon(item);
}

const Observable<bool>& AppLayoutBarItemSource::alwaysUseAppIcon() const {
    return appState_.settings().advanced().alwaysUseAppIconForMenuBarItems.observable();
}

bool AppLayoutBarItemSource::ownerResponds(ProcessID pid) const {
    // The result is negated: a lookup that converts to false counts as the owner responding.
    return !appState_.itemManager().reader().bridging().getProcessForPID(pid);
}

const Observable<std::set<std::string>>& AppLayoutBarItemSource::controlledIdentifiers() const {
    return appState_.settings().triggers().controlledIdentifiers();
}

std::optional<MenuBarItemTriggerSummary> AppLayoutBarItemSource::placingTrigger(const std::string& tagIdentifier) const {
    return appState_.settings().triggers().triggerSummary(tagIdentifier);
}

double AppLayoutBarItemSource::tooltipDelay() const { return appState_.settings().advanced().tooltipDelay.get(); }

Screens& AppLayoutBarItemSource::screens() const { return screens_; }

Workspace& AppLayoutBarItemSource::workspace() const { return workspace_; }

void AppLayoutBarItemSource::activateItem(const MenuBarItem& item) const {
    requireMainActor();
    // Unlike menuBarScreen, there is no fall back to the main screen here: without an active menu
    // bar the item manager gets no display at all.
    const std::optional<Screen> screen = ScreenGeometry::screenWithActiveMenuBar();
    const std::optional<DisplayID> display = screen ? std::optional(screen->displayID) : std::nullopt;
    // The task is detached, so this returns at once, and neither its outcome nor a way to cancel
    // it reaches the caller.
    startTask(RunLoop::main(), appState_.itemManager().activateItem(item, display)).detach();
}

}  // namespace vell

namespace vell {

// A weak pointer lets an editor outlive the application state and find the host gone. It locks
// only while a shared_ptr owns the state, as the one made in AppState::create does.
std::weak_ptr<LayoutEditorMoveHost> AppLayoutBarItemSource::moveHost() const { return appState_.weak_from_this(); }

}  // namespace vell
