/*
 * Keeps one tiny window for popovers to attach to. Showing it makes the window on the first call,
 * works out its frame in AppKit's space, converts that for Qt and answers the AppKit frame. Hiding
 * keeps the window, so the next showing only moves it and shows it again.
 */
#include "Vell/UI/Kit/PopoverAnchorWindow.h"

#include "Platform/Concurrency/MainActor.h"
#include "Platform/Screens/ScreenCoordinates.h"
#include "Vell/Foundation/ScreenGeometry.h"
#include "Vell/Windowing/WidgetWindowTraits.h"

#include <QWidget>

#include <cmath>

namespace vell {

namespace {

constexpr Size kWindowSize{1, 1};

std::unique_ptr<QWidget> makeAnchorWidget() {
    auto widget = std::make_unique<QWidget>(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint |
                                                         Qt::WindowTransparentForInput | Qt::WindowDoesNotAcceptFocus);
    widget->setAttribute(Qt::WA_TranslucentBackground);
    widget->setAttribute(Qt::WA_ShowWithoutActivating);
    setWindowLevel(*widget, PopoverAnchorWindow::kLevel);
    return widget;
}

}  // namespace

PopoverAnchorWindow::PopoverAnchorWindow() = default;

PopoverAnchorWindow::~PopoverAnchorWindow() = default;

// Qt places windows in the window server's space, in whole points.
const PopoverAnchorWindow::ContentView& PopoverAnchorWindow::show(const Screen& screen) {
    requireMainActor();
    if (!window_) window_ = makeAnchorWidget();
    const Rect& visible = screen.visibleFrame;
    // AppKit's y grows upwards, so the origin lies one window height below the top edge: a visible
    // frame from x 0, 1440 wide with a maxY of 875, gives the origin (720, 874).
    const Rect frame{Point{visible.midX(), visible.maxY() - kWindowSize.height}, kWindowSize};
    const Rect bounds = appKitToWindowServer(frame, ScreenGeometry::primaryScreenHeight());
    // Rounded rather than cut off, since a middle may fall on half a point: 720.5 becomes 721.
    window_->setGeometry(static_cast<int>(std::lround(bounds.minX())), static_cast<int>(std::lround(bounds.minY())),
                         static_cast<int>(kWindowSize.width), static_cast<int>(kWindowSize.height));
    window_->show();
    contentView_.frame = frame;
    return contentView_;
}

void PopoverAnchorWindow::orderOut() {
    requireMainActor();
    if (window_) window_->hide();
}

}  // namespace vell
