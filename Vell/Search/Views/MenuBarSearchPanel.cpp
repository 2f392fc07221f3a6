#include "Vell/Search/Views/MenuBarSearchPanel.h"

#include "Platform/Concurrency/MainActor.h"
#include "Platform/Concurrency/RunLoop.h"
#include "Platform/Concurrency/Sleep.h"
#include "Platform/Concurrency/TaskContext.h"
#include "Platform/Host/Host.h"
#include "Platform/Platform.h"
#include "Platform/Screens/ScreenCoordinates.h"
#include "Platform/Screens/Screens.h"
#include "Platform/Workspace/Workspace.h"
#include "Shared/WindowServer/Bridging.h"
#include "Vell/Foundation/AppNavigationState.h"
#include "Vell/Foundation/Defaults.h"
#include "Vell/Foundation/ScreenGeometry.h"
#include "Vell/Search/DisplayNameCache.h"
#include "Vell/Search/ItemCustomNames.h"
#include "Vell/Search/SearchPanelHost.h"
#include "Vell/Search/SearchPanelKeys.h"
#include "Vell/Search/SearchPanelPlacement.h"
#include "Vell/Search/Views/MenuBarSearchContentView.h"
#include "Vell/Search/Views/SearchPanelWindow.h"
#include "Vell/Windowing/WindowInvisibility.h"

#include <QApplication>
#include <QPainterPath>
#include <QRegion>
#include <QVBoxLayout>

#include <cmath>

#include <unistd.h>

namespace vell {

namespace {

constexpr EventMask kSearchPanelPresses = eventMaskBit(EventType::leftMouseDown) |
                                          eventMaskBit(EventType::rightMouseDown) |
                                          eventMaskBit(EventType::otherMouseDown);


// The panel's rounded corners: nothing of the content shows past them.
void clipToSearchPanelCorners(QWidget& content) {
    QPainterPath outline;
    constexpr double radius = MenuBarSearchPanel::kCornerRadius;
    outline.addRoundedRect(QRectF(content.rect()), radius, radius);
    content.setMask(QRegion(outline.toFillPolygon().toPolygon()));
}

// The open-time steps, each only while they have not been cancelled, from their start, which may come after a
// close or after the panel (and with it the application it was given) has gone. True once they reached the image
// cache's update.
Task<bool> prepareSearchItems(SearchPanelHost* host) {
    if (isTaskCancelled()) co_return false;
    co_await host->rehideTemporarilyShownItems();
    if (isTaskCancelled()) co_return false;
    co_await host->cacheItemsIfNeeded();
    if (isTaskCancelled()) co_return false;
    co_await host->updateImageCache();
    co_return true;
}

// A close cancels the steps but not this: the update they reached is logged all the same, unless the panel's going
// has cancelled this too.
Task<void> logOpenedOnceUpdated(TaskHandle<bool>::ValueAwaiter preparing, SearchPanelHost* host) {
    const bool updated = co_await preparing;
    if (updated && !isTaskCancelled()) host->logImageCacheStatus("Search panel opened");
}

}  // namespace

MenuBarSearchPanel::MenuBarSearchPanel(AppNavigationState& navigation, Platform& platform,
                                       WindowCapture& windowCapture)
    : SearchPanel({platform.windowServer(), platform.workspace(), platform.screens(), windowCapture}),
      navigation_(navigation),
      platform_(platform) {
    requireMainActor();
}

double MenuBarSearchPanel::primaryScreenHeight() const {
    const std::vector<Screen> screens = platform_.screens().screens();
    return screens.empty() ? 0 : screens.front().frame.height();
}

// The prefix and the display's UUID in upper case.
std::optional<std::string> MenuBarSearchPanel::frameKey(const Screen& screen) const {
    const std::optional<UUID> uuid = Bridging(platform_.windowServer()).getDisplayUUID(screen.displayID);
    if (!uuid) return std::nullopt;
    return std::string(Defaults::rawValue(Defaults::Key::menuBarSearchPanelFrameWithConfig)) + uuid->string();
}

MenuBarSearchPanel::~MenuBarSearchPanel() {
    cancellables_.cancelAll();
    preparation_.cancel();
}

void MenuBarSearchPanel::setUp(SearchPanelHost& host) {
    requireMainActor();
    host_ = &host;
    cancellables_.cancelAll();
    Platform& platform = platform_;
    // The subscriptions are the panel's own and end with it, so their handlers need no check that it is there.
    const auto closeOnChange = [this] { close(); };
    // Another application coming forward takes the keys from the panel, as a change of Space takes the panel.
    cancellables_.add(platform.workspace().notifications().sink([closeOnChange](const WorkspaceNotification& told) {
        const bool othersActivated = told.kind == WorkspaceNotificationKind::didActivateApplication &&
                                     told.processIdentifier != static_cast<ProcessID>(::getpid());
        if (told.kind == WorkspaceNotificationKind::activeSpaceDidChange || othersActivated) closeOnChange();
    }));
    cancellables_.add(platform.screens().parameterChanges().sink(
        [closeOnChange](const ScreenParametersChange&) { closeOnChange(); }));
    followAppearance();
    cancellables_.add(platform.host().appearanceChanges().sink([this](std::monostate) { followAppearance(); }));
    model.performSetup(*this);
}

void MenuBarSearchPanel::followAppearance() {
    appearance.set(systemAppearance(platform_.host().effectiveAppearanceName()));
    if (window_) window_->setAppearance(appearance.get());
}

bool MenuBarSearchPanel::isVisible() const { return window_ && window_->isVisible(); }

QWidget* MenuBarSearchPanel::window() const { return window_.get(); }

Task<void> MenuBarSearchPanel::untilInvisible(Duration timeLimit) const {
    if (window_) co_await waitUntilInvisible(*window_, timeLimit);
}

void MenuBarSearchPanel::makeWindow() {
    // Hiding the window in `close` takes the keys from it too, which needs no second close.
    window_ = std::make_unique<SearchPanelWindow>([this] { cancelOperation(); }, [this] {
        if (isShown.get()) close();
    });
    window_->setAppearance(appearance.get());
    auto* layout = new QVBoxLayout(window_.get());
    layout->setContentsMargins(0, 0, 0, 0);
}

void MenuBarSearchPanel::show(std::optional<Screen> given) {
    requireMainActor();
    if (!host_) return;
    std::optional<Screen> chosen = given ? given : ScreenGeometry::screenWithMouse();
    if (!chosen) chosen = platform_.screens().mainScreen();
    if (!chosen) {
        diagLog_.error("Missing screen for search panel");
        return;
    }
    navigation_.isSearchPresented.set(true);
    if (!window_) makeWindow();
    removeContent();
    content_ = new MenuBarSearchContentView(
        {.panel = *this, .host = *host_, .windowServer = platform_.windowServer(),
         .workspace = platform_.workspace(), .screens = platform_.screens(), .system = platform_.host(),
         .displayID = chosen->displayID},
        platform_.events(), window_.get());
    window_->layout()->addWidget(content_);
    clipToSearchPanelCorners(*content_);
    frame_ = searchPanelFrame(chosen->visibleFrame, kContentSize, savedFrame(*chosen));
    placeWindow();
    window_->show();
    window_->raise();
    // Key at once, in the same turn as it is first on screen, rather than once Qt gets round to activating it:
    // a key pressed as soon as the panel shows is the panel's.
    window_->activateWindow();
    QApplication::setActiveWindow(window_.get());
    screen.set(chosen);
    isShown.set(true);
    startMonitors();
    preparation_.cancel();
    preparation_ = startTask(RunLoop::main(), prepareSearchItems(host_));
    openedLogs_.add(startTask(RunLoop::main(), logOpenedOnceUpdated(preparation_.value(), host_)));
}

// Later, since a row or a button of the content may be what closes the panel.
void MenuBarSearchPanel::removeContent() {
    if (!content_) return;
    content_->endFollowing();
    content_->hide();
    content_->deleteLater();
    content_ = nullptr;
}

void MenuBarSearchPanel::placeWindow() {
    const Rect bounds = appKitToWindowServer(frame_, primaryScreenHeight());
    const QRect geometry(static_cast<int>(std::lround(bounds.minX())), static_cast<int>(std::lround(bounds.minY())),
                         static_cast<int>(std::lround(bounds.width())), static_cast<int>(std::lround(bounds.height())));
    window_->setFixedSize(geometry.size());
    window_->setGeometry(geometry);
}

// The monitors are the panel's own: once one has gone it hands on no event, so the handlers need no check that
// the panel is there.
void MenuBarSearchPanel::startMonitors() {
    if (!mouseDownMonitor_) {
        mouseDownMonitor_ =
            EventMonitor::universal(platform_.events(), kSearchPanelPresses, [this](const Event& press) {
                handleMouseDown(press);
                return std::optional<Event>(press);
            });
    }
    if (!keyDownMonitor_) {
        keyDownMonitor_ = EventMonitor::universal(platform_.events(), eventMaskBit(EventType::keyDown),
                                                  [this](const Event& key) { return handleKeyDown(key); });
    }
    mouseDownMonitor_->start();
    keyDownMonitor_->start();
}

void MenuBarSearchPanel::close() {
    requireMainActor();
    if (isVisible() && content_) {
        if (const std::optional<Screen> current = screen.get()) saveFrame(*current);
    }
    preparation_.cancel();
    preparation_ = {};
    // Before the resets, which are none of the content's business any more.
    removeContent();
    if (!Defaults::isOn(Defaults::Key::rememberSearchQuery)) model.searchText.set(std::string());
    model.editingItemTag.set(std::nullopt);
    if (host_) host_->pruneFallbackIcons();
    DisplayNameCache::shared().removeAll();
    isShown.set(false);
    if (window_) window_->hide();
    if (mouseDownMonitor_) mouseDownMonitor_->stop();
    if (keyDownMonitor_) keyDownMonitor_->stop();
    screen.set(std::nullopt);
    navigation_.isSearchPresented.set(false);
}

void MenuBarSearchPanel::closeAndOpenSettings() {
    requireMainActor();
    close();
    if (host_) host_->openSettingsWindow();
}

void MenuBarSearchPanel::closeAndThen(Task<void> work) {
    requireMainActor();
    close();
    laterWork_.add(startTask(RunLoop::main(), std::move(work)));
}

void MenuBarSearchPanel::cancelOperation() {
    requireMainActor();
    switch (searchPanelEscape(model.editingItemTag.get().has_value(), model.searchText.get().empty(),
                              Defaults::isOn(Defaults::Key::rememberSearchQuery))) {
        case SearchPanelEscape::endEdit:
            endItemRename();
            return;
        case SearchPanelEscape::close:
            close();
            return;
        case SearchPanelEscape::clearQuery:
            model.searchText.set(std::string());
            return;
    }
}

std::optional<Event> MenuBarSearchPanel::handleKeyDown(const Event& event) {
    requireMainActor();
    const Modifiers modifiers = Modifiers::fromNSEventFlags(event.flags());
    switch (searchPanelKeyAction(event.integerField(EventField::keyboardEventKeycode), modifiers)) {
        case SearchPanelKeyAction::pass:
            return event;
        case SearchPanelKeyAction::beginRename:
            // Behind the keys typed before it that are still on their way to the panel, which the window layer
            // delivers in a turn already due: the rename field takes only what is typed after the shortcut.
            laterWork_.add(startTask(RunLoop::main(), beginItemRenameBehindPendingKeys()));
            return std::nullopt;
        case SearchPanelKeyAction::openSettings:
            closeAndOpenSettings();
            return std::nullopt;
    }
    return event;
}

// A press is the panel's own when it lands in the panel's frame, where the floating panel stands above the
// windows of the normal level.
void MenuBarSearchPanel::handleMouseDown(const Event& event) {
    requireMainActor();
    if (!host_ || !isVisible()) return;
    if (frame_.contains(windowServerToAppKit(event.location(), primaryScreenHeight()))) return;
    const std::optional<ContinuousInstant> lastMove = host_->lastMoveOperationTimestamp();
    if (lastMove && ContinuousClock::now() - *lastMove <= kMoveGrace) return;
    close();
}

std::optional<MenuBarItem> MenuBarSearchPanel::menuBarItem(const MenuBarSearchItemID& row) const {
    requireMainActor();
    const MenuBarSearchItemID::Item* named = row.itemRow();
    if (!host_ || !named) return std::nullopt;
    const std::vector<MenuBarItem> items = host_->managedItems();
    if (named->windowID) {
        for (const MenuBarItem& item : items) {
            if (item.windowID == *named->windowID) return item;
        }
        return std::nullopt;
    }
    const MenuBarItem* found = MenuBarItem::first(named->tag, items);
    return found ? std::optional<MenuBarItem>(*found) : std::nullopt;
}

// A timer of no delay, armed on the task's first turn, falls behind the key deliveries already due.
Task<void> MenuBarSearchPanel::beginItemRenameBehindPendingKeys() {
    co_await sleepUnlessCancelled(Duration::zero());
    if (isTaskCancelled()) co_return;
    beginItemRename();
}

void MenuBarSearchPanel::beginItemRename() {
    requireMainActor();
    const std::optional<MenuBarSearchItemID> selection = model.selection.get();
    if (!selection || !selection->itemRow()) return;
    const std::optional<MenuBarItem> item = menuBarItem(*selection);
    if (!item) return;
    const MenuBarSearchItemID::Item& row = *selection->itemRow();
    model.editingName.set(item->customName().value_or(std::string()));
    model.editingItemTag.set(row.tag);
    model.editingItemWindowID.set(row.windowID);
}

void MenuBarSearchPanel::commitItemRename() {
    requireMainActor();
    const std::optional<MenuBarItemTag> tag = model.editingItemTag.get();
    if (!tag) return;
    diagLog_.debug("Saving editing name for tag: " + tag->description());
    const std::optional<MenuBarItem> item =
        menuBarItem(MenuBarSearchItemID::item(*tag, model.editingItemWindowID.get()));
    if (!item) {
        diagLog_.error("Cannot save editing name, no matching item");
    } else if (!storeCustomName(Defaults::store(), item->tag.tagIdentifier(), model.editingName.get())) {
        diagLog_.error("Cannot save editing name, the stored custom names are no dictionary");
    } else {
        DisplayNameCache::shared().removeAll();
        model.displayedItems.set(model.displayedItems.get());
    }
    endItemRename();
}

void MenuBarSearchPanel::endItemRename() {
    requireMainActor();
    model.editingItemTag.set(std::nullopt);
    model.editingItemWindowID.set(std::nullopt);
    model.editingName.set(std::string());
}

void MenuBarSearchPanel::saveFrame(const Screen& given) const {
    requireMainActor();
    if (!isVisible() || !content_) return;
    std::optional<Screen> home;
    for (const Screen& candidate : platform_.screens().screens()) {
        if (candidate.visibleFrame.intersects(frame_)) {
            home = candidate;
            break;
        }
    }
    const Screen& chosen = home ? *home : given;
    const std::optional<std::string> key = frameKey(chosen);
    if (!key) return;
    Defaults::store().set(*key, storedSearchPanelFrame(frame_, chosen.visibleFrame));
}

std::optional<Rect> MenuBarSearchPanel::savedFrame(const Screen& on) const {
    requireMainActor();
    const std::optional<std::string> key = frameKey(on);
    if (!key) return std::nullopt;
    const std::optional<PlistValue> stored = Defaults::store().value(*key);
    return stored ? searchPanelRect(*stored) : std::nullopt;
}

void MenuBarSearchPanel::applicationWillTerminate() const {
    requireMainActor();
    if (const std::optional<Screen> current = screen.get()) saveFrame(*current);
}

}  // namespace vell
