/*
 * Manages the life, size and position of the bar's window. The frame in windowState_ is the
 * panel's own record, in AppKit coordinates; setFrame() carries it to the Qt window, and
 * followWindow() carries a move of the window back. A layout of the content changes the size, and
 * a new size leads to a new placement, since the origin is computed from the size. Changes of
 * Space or screens arrive through subscriptions and end in hideSectionAndClose(). The guards
 * against unchanged sizes and frames keep these paths from triggering each other without end.
 */
#include "Vell/ZelBar/Views/ZelBarPanel.h"

#include "Platform/Concurrency/MainActor.h"
#include "Platform/Concurrency/ReceiveOn.h"
#include "Platform/Concurrency/RunLoop.h"
#include "Platform/Host/Host.h"
#include "Platform/Platform.h"
#include "Platform/Screens/ScreenCoordinates.h"
#include "Platform/Screens/Screens.h"
#include "Platform/Workspace/Workspace.h"
#include "Shared/WindowServer/Bridging.h"
#include "Vell/Foundation/MenuBarHitTests.h"
#include "Vell/Foundation/MenuText.h"
#include "Vell/Foundation/ScreenGeometry.h"
#include "Vell/Items/MenuBarItemTag.h"
#include "Vell/Windowing/WindowInvisibility.h"
#include "Vell/ZelBar/Views/ZelBarPanelWindow.h"
#include "Vell/ZelBar/ZelBarHost.h"
#include "Vell/ZelBar/ZelBarPlacement.h"

#include <cmath>

namespace vell {

namespace {

// The bar's surroundings count as the bar, so that a pointer on its way to an item does not leave it.
constexpr double kNearMargin = 15;

// AppKit's y runs up from the bottom of the primary screen, Qt's runs down from its top. With a
// primary screen 900 high, a frame at y 850 and 30 high has its top edge at 900 - 880 = 20. Qt
// takes whole numbers, so each value is rounded to the nearest.
QRect windowGeometry(const Rect& frame, double primaryScreenHeight) {
    const Rect bounds = appKitToWindowServer(frame, primaryScreenHeight);
    return {static_cast<int>(std::lround(bounds.minX())), static_cast<int>(std::lround(bounds.minY())),
            static_cast<int>(std::lround(bounds.width())), static_cast<int>(std::lround(bounds.height()))};
}

// The inverse of windowGeometry(), except that fractions lost to its rounding do not come back.
Rect frameOf(const QRect& geometry, double primaryScreenHeight) {
    return windowServerToAppKit(makeRect(geometry.x(), geometry.y(), geometry.width(), geometry.height()),
                                primaryScreenHeight);
}

}  // namespace

// The colour manager is built from the dependencies_ member, as the parameter has been moved from;
// dependencies_ must therefore stay declared before it.
ZelBarPanel::ZelBarPanel(Dependencies dependencies)
    : dependencies_(std::move(dependencies)),
      colorManager_({dependencies_.platform.windowServer(), dependencies_.platform.workspace(),
                     dependencies_.platform.screens(), dependencies_.windowCapture,
                     dependencies_.platform.host().appearanceChanges()}) {
    requireMainActor();
}

ZelBarPanel::~ZelBarPanel() {
    // The window goes first, while the panel is whole: its last events find the panel without it.
    window_.reset();
    cancellables_.cancelAll();
    // The refresh refers to colorManager_, a member of this panel, so it is cancelled before the
    // members are destroyed.
    cacheTask_.cancel();
    // The colour manager holds a pointer to windowState_, which is about to go with the panel.
    colorManager_.zelBarPanel = nullptr;
}

void ZelBarPanel::setUp(std::weak_ptr<ZelBarHost> host) {
    requireMainActor();
    host_ = std::move(host);
    performSetup();
    colorManager_.zelBarPanel = &windowState_;
    colorManager_.performSetup();
}

void ZelBarPanel::performSetup() {
    requireMainActor();
    // Dropping the earlier subscriptions lets the set-up run again without handling a change
    // twice.
    cancellables_.cancelAll();
    Platform& platform = dependencies_.platform;
    const auto closeAfterGrace = [this] {
        // Before the first show there is nothing to close.
        if (!lastShowTimestamp_) return;
        // A change 0.4 s after a show leaves the bar open, one after 1 s or more closes it.
        // Closing keeps the timestamp, so this also runs for a closed bar, where no section is set
        // and none is hidden.
        if (ContinuousClock::now() - *lastShowTimestamp_ >= kChangeGrace) hideSectionAndClose();
    };
    cancellables_.add(platform.workspace().notifications() | receiveOn(RunLoop::main()) |
                      sink([closeAfterGrace](const WorkspaceNotification& told) {
                          if (told.kind == WorkspaceNotificationKind::activeSpaceDidChange) closeAfterGrace();
                      }));
    cancellables_.add(platform.screens().parameterChanges() | receiveOn(RunLoop::main()) |
                      sink([closeAfterGrace](const ScreenParametersChange&) { closeAfterGrace(); }));
    cancellables_.add(windowState_.frame.publisher() |
                      sink([this, previous = std::optional<Size>()](const Rect& frame) mutable {
                          // Only the size is compared. A change of origin alone, whether from
                          // placeOnScreen() or from the person dragging the bar, does not place it
                          // again; otherwise placing would call itself and a dragged bar would
                          // jump back.
                          if (previous == frame.size) return;
                          // Stored before placing, because placeOnScreen() sets the frame again
                          // and that must find the size already known.
                          previous = frame.size;
                          placeOnScreen();
                      }));
}

void ZelBarPanel::hideSectionAndClose() {
    requireMainActor();
    const std::shared_ptr<ZelBarHost> host = host_.lock();
    // The section is hidden before close(), which resets currentSection_. If hiding it has already
    // closed the bar, the second close changes nothing more.
    if (currentSection_ && host) host->hideSection(*currentSection_);
    close();
}

bool ZelBarPanel::isVisible() const { return window_ && window_->isVisible(); }

QWidget* ZelBarPanel::window() const { return window_.get(); }

Task<void> ZelBarPanel::waitUntilInvisible(Duration timeout) {
    // With no window made yet there is nothing to wait for, and the task ends at once.
    if (window_) co_await vell::waitUntilInvisible(*window_, timeout);
}

bool ZelBarPanel::isPointerNear() const {
    requireMainActor();
    if (!isPresented()) return false;
    const auto pointer = MenuBarHitTests::unflippedPointerLocation();
    const Rect shown = frame();
    // The margin is added on both sides, hence twice in the size: a bar from x 100 to 300 counts
    // from 85 to 315.
    const Rect grown = makeRect(shown.minX() - kNearMargin, shown.minY() - kNearMargin,
                                shown.width() + 2 * kNearMargin, shown.height() + 2 * kNearMargin);
    // An unknown pointer location counts as not near.
    return pointer && grown.contains(*pointer);
}

// The window tells the panel of its changes; the panel outlives it (see the destructor).
void ZelBarPanel::makeWindow() {
    // The hooks capture the panel, so the window must not outlive it.
    window_ = std::make_unique<ZelBarPanelWindow>(
        MenuText::localized("%@ Bar", dependencies_.displayName),
        ZelBarPanelWindow::Hooks{.contentLaidOut = [this] { fitToContent(); },
                                 .movedOrShown = [this] { followWindow(); }});
}

// The person may have moved the shown bar by its background: its frame is where the window went.
void ZelBarPanel::followWindow() {
    // Visibility is published even when the window has just been hidden, while the frame is taken
    // over only from a visible window.
    windowState_.isVisible.set(isVisible());
    if (!isVisible()) return;
    const Rect moved = frameOf(window_->geometry(), primaryScreenHeight());
    // After setFrame() the window normally reports the frame already stored, and the comparison
    // stops that echo from being published again.
    if (moved != frame()) windowState_.frame.set(moved);
}

double ZelBarPanel::primaryScreenHeight() const {
    const std::vector<Screen> screens = dependencies_.platform.screens().screens();
    // The first screen in the list is taken as the primary one, whose height anchors the flip
    // between the two coordinate systems. Without screens the height is zero.
    return screens.empty() ? 0 : screens.front().frame.height();
}

void ZelBarPanel::setFrame(const Rect& frame) {
    // The state takes the frame even before a window exists.
    windowState_.frame.set(frame);
    if (!window_) return;
    const QRect geometry = windowGeometry(frame, primaryScreenHeight());
    // The fixed size comes first: Qt holds a widget to its minimum and maximum size, so with the
    // old limits setGeometry() could not resize it.
    window_->setFixedSize(geometry.size());
    window_->setGeometry(geometry);
}

// Gathers what the placement depends on and leaves the choice to zelBarOrigin(). Nothing is moved
// here; placeOnScreen() applies the result.
Point ZelBarPanel::origin(ZelBarLocation location, const Screen& screen, ZelBarHost& host) const {
    requireMainActor();
    ZelBarPlacementInputs inputs{.panelSize = frame().size,
                                 .hotkeyLocationOverride = hotkeyLocationOverride_,
                                 .pointer = MenuBarHitTests::unflippedPointerLocation(),
                                 .screenFrame = screen.frame,
                                 .menuBarHeight = ScreenGeometry::getMenuBarHeightEstimate(screen),
                                 .isPointerInEmptyMenuBarSpace = false,
                                 .iconMidX = std::nullopt};
    // The application is asked about the empty menu bar space for the dynamic location only; for
    // others the input stays false.
    if (location == ZelBarLocation::dynamic) inputs.isPointerInEmptyMenuBarSpace = host.isMouseInsideEmptyMenuBarSpace(screen);
    const std::vector<MenuBarItem> items = host.managedItems();
    if (const MenuBarItem* icon = MenuBarItem::first(MenuBarItemTag::visibleControlItem(), items)) {
        const std::optional<Rect> iconFrame =
            Bridging(dependencies_.platform.windowServer()).cgsGetScreenRectForWindow(icon->windowID);
        // Without the control item, or without a frame for its window, iconMidX stays empty.
        if (iconFrame) inputs.iconMidX = iconFrame->midX();
    }
    return zelBarOrigin(location, inputs);
}

void ZelBarPanel::placeOnScreen() {
    const std::shared_ptr<ZelBarHost> host = host_.lock();
    const std::optional<Screen> shownOn = windowState_.screen.get();
    if (!host || !shownOn || !window_) return;
    // The location is looked up at each placement, so a changed setting takes effect the next time
    // the bar is placed.
    const ZelBarLocation location = host->displayZelBarConfiguration(shownOn->displayID).zelBarLocation;
    const Rect current = frame();
    setFrame(Rect{origin(location, *shownOn, *host), current.size});
}

void ZelBarPanel::fitToContent() {
    // The window's layout hook can call this when no content is set, as after a close, and it then
    // does nothing.
    QWidget* const content = window_ ? window_->content() : nullptr;
    if (!content || !windowState_.screen.get()) return;
    const QSize fitting = content->sizeHint();
    const Size size{static_cast<double>(fitting.width()), static_cast<double>(fitting.height())};
    const Rect current = frame();
    // Content that asks for 0 by 0 leaves the last frame in place. An unchanged size ends here
    // too, which stops a layout caused by the resize from starting another.
    if ((size.width == 0 && size.height == 0) || size == current.size) return;
    setFrame(Rect{current.origin, size});
    // The origin depends on the size, so it is worked out again once the frame holds the new one.
    placeOnScreen();
}

}  // namespace vell
