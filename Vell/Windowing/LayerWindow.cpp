#include "Vell/Windowing/LayerWindow.h"

#include "Platform/Platform.h"
#include "Platform/PlatformBinding.h"
#include "Platform/Screens/ScreenCoordinates.h"
#include "Platform/Screens/Screens.h"
#include "Vell/Windowing/WidgetWindowTraits.h"

#include <QWidget>

#include <algorithm>

namespace vell {

namespace {

// The backing scale of the display holding the middle of `bounds` (window-server space), else of the main one.
double backingScaleAt(const Rect& bounds) {
    const auto screens = PlatformBinding::platform().screens().screens();
    if (screens.empty()) return 1;
    const double primaryHeight = screens.front().frame.height();
    const Point middle{bounds.midX(), bounds.midY()};
    const auto holding = std::find_if(screens.begin(), screens.end(), [&](const Screen& screen) {
        return appKitToWindowServer(screen.frame, primaryHeight).contains(middle);
    });
    return (holding == screens.end() ? screens.front() : *holding).backingScaleFactor;
}

}  // namespace

LayerWindow::LayerWindow(QWidget& widget, Executor& executor) : widget_(widget), executor_(executor) {}

LayerWindow::~LayerWindow() { executor_.cancel(imageTimer_); }

// Qt's global space is the window server's: origin at the main display's top-left corner, y down.
Rect LayerWindow::bounds() const {
    const QRect geometry = widget_.geometry();
    return makeRect(geometry.x(), geometry.y(), geometry.width(), geometry.height());
}

void LayerWindow::shown() {
    registered_.emplace(widget_.windowTitle().toStdString(), windowTraitsOf(widget_));
    registered_->orderFrontAt(bounds());
    sentPixels_ = {};
    scheduleImage();
}

void LayerWindow::hidden() {
    executor_.cancel(imageTimer_);
    imageTimer_ = 0;
    registered_.reset();
}

void LayerWindow::moved() {
    if (!registered_) return;
    registered_->orderFrontAt(bounds());
    if (backingScaleAt(bounds()) != sentPixels_.scale) scheduleImage();
}

void LayerWindow::painted() {
    if (registered_ && !isDrawing_) scheduleImage();
}

void LayerWindow::scheduleImage() {
    if (imageTimer_ != 0) return;
    const ContinuousInstant due = lastSent_ ? *lastSent_ + kFrameInterval : ContinuousClock::now();
    const Duration wait = std::max(Duration::zero(), due - ContinuousClock::now());
    imageTimer_ = executor_.postAfter(wait, [this] {
        imageTimer_ = 0;
        sendImage();
    });
}

void LayerWindow::sendImage() {
    if (!registered_) return;
    isDrawing_ = true;
    WidgetPixels pixels = drawnPixels(widget_, backingScaleAt(bounds()));
    isDrawing_ = false;
    if (pixels == sentPixels_) return;
    if (!registered_->setImage({pixels.width, pixels.height, pixels.scale, pixels.rgba})) return;
    sentPixels_ = std::move(pixels);
    lastSent_ = ContinuousClock::now();
}

}  // namespace vell
