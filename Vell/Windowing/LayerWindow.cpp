#include "Vell/Windowing/LayerWindow.h"

#include "Platform/Concurrency/MainActor.h"
#include "Platform/Screens/ScreenCoordinates.h"
#include "Platform/Screens/Screens.h"
#include "Vell/Windowing/WidgetWindowTraits.h"

#include <QWidget>

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>
#include <vector>

namespace vell {

namespace {

// The screen holding `middle` (window-server space), else the primary one; none without screens.
std::optional<Screen> screenHolding(const std::vector<Screen>& screens, Point middle) {
    if (screens.empty()) return std::nullopt;
    const double primaryHeight = screens.front().frame.height();
    const auto holding = std::find_if(screens.begin(), screens.end(), [&](const Screen& screen) {
        return appKitToWindowServer(screen.frame, primaryHeight).contains(middle);
    });
    return holding == screens.end() ? screens.front() : *holding;
}

}  // namespace

LayerWindow::LayerWindow(QWidget& widget, WindowServer& windowServer, Screens& screens, Executor& executor)
    : widget_(widget), windowServer_(windowServer), screens_(screens), executor_(executor) {
    requireMainActor();
}

LayerWindow::~LayerWindow() {
    executor_.cancel(commitTimer_);
    executor_.cancel(imageTimer_);
}

// The backing scale of the display holding the window's middle, else of the main one.
double LayerWindow::backingScale() const {
    const Rect frame = bounds();
    const auto screen = screenHolding(screens_.screens(), Point{frame.midX(), frame.midY()});
    return screen ? screen->backingScaleFactor : 1;
}

// Qt's global space is the window server's: origin at the main display's top-left corner, y down.
Rect LayerWindow::bounds() const {
    const QRect geometry = widget_.geometry();
    return makeRect(geometry.x(), geometry.y(), geometry.width(), geometry.height());
}

void LayerWindow::changed() {
    requireMainActor();
    if (commitTimer_ != 0) return;
    commitTimer_ = executor_.postAfter(Duration::zero(), [this] {
        commitTimer_ = 0;
        commit();
    });
}

void LayerWindow::commit() {
    if (!widget_.isVisible()) {
        executor_.cancel(imageTimer_);
        imageTimer_ = 0;
        keyOnCommit_ = false;
        registered_.reset();
        setWindowNumberOf(widget_, 0);
        return;
    }
    const bool isNew = !registered_ || reorderings_ != reorderingsOf(widget_);
    reorderings_ = reorderingsOf(widget_);
    if (isNew) {
        registered_.emplace(windowServer_, widget_.windowTitle().toStdString(), windowTraitsOf(widget_));
        sentPixels_ = {};
    } else {
        takeTraits(windowTraitsOf(widget_));
    }
    if (const double alpha = windowAlphaOf(widget_); alpha != registered_->alphaValue()) registered_->setAlphaValue(alpha);
    registered_->orderFrontAt(bounds());
    setWindowNumberOf(widget_, registered_->windowNumber());
    if (std::exchange(keyOnCommit_, false)) registered_->makeKey();
    if (isNew || backingScale() != sentPixels_.scale) scheduleImage();
}

// A shown window's level, shadow and blur follow the widget's; the rest of its traits are taken as it is ordered in.
void LayerWindow::takeTraits(const OwnWindowTraits& traits) {
    const OwnWindowTraits& shown = registered_->traits();
    if (traits.level != shown.level) registered_->setLevel(traits.level);
    if (traits.hasShadow != shown.hasShadow) registered_->setHasShadow(traits.hasShadow);
    if (traits.backgroundBlurRadius != shown.backgroundBlurRadius) {
        registered_->setBackgroundBlurRadius(traits.backgroundBlurRadius);
    }
}

void LayerWindow::painted(const QRegion& region) {
    requireMainActor();
    if (!registered_ || isDrawing_) return;
    damage_ += region;
    scheduleImage();
}

void LayerWindow::retitled() {
    requireMainActor();
    if (registered_) registered_->setTitle(widget_.windowTitle().toStdString());
}

// A window made key as it is shown becomes key once the turn's end has ordered it in.
void LayerWindow::madeKey() {
    requireMainActor();
    if (registered_ && commitTimer_ == 0) {
        registered_->makeKey();
    } else {
        keyOnCommit_ = true;
    }
}

QRect LayerWindow::largestFrame() const {
    const QRect current = widget_.geometry();
    const std::vector<Screen> screens = screens_.screens();
    const auto screen = screenHolding(screens, Point{bounds().midX(), bounds().midY()});
    if (!screen) return current;
    const Rect visible = appKitToWindowServer(screen->visibleFrame, screens.front().frame.height());
    const QRect area(static_cast<int>(visible.minX()), static_cast<int>(visible.minY()),
                     static_cast<int>(visible.width()), static_cast<int>(visible.height()));
    const QSize size = area.size().boundedTo(widget_.maximumSize()).expandedTo(widget_.minimumSize());
    // A window that cannot fill the area keeps as much of its place as the area leaves it.
    const int x = std::clamp(current.x(), area.left(), std::max(area.left(), area.right() + 1 - size.width()));
    const int y = std::clamp(current.y(), area.top(), std::max(area.top(), area.bottom() + 1 - size.height()));
    return {QPoint(x, y), size};
}

void LayerWindow::zoom() {
    requireMainActor();
    const QRect largest = largestFrame();
    if (unzoomedFrame_ && widget_.geometry() == largest) {
        widget_.setGeometry(*std::exchange(unzoomedFrame_, std::nullopt));
        return;
    }
    unzoomedFrame_ = widget_.geometry();
    widget_.setGeometry(largest);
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

// Only what the widgets painted is drawn again, and only the rectangle whose pixels changed goes, as a backing
// store flushes its dirty part: a window whose spinner turns draws and sends the spinner each frame, not itself.
void LayerWindow::sendImage() {
    if (!registered_) return;
    const double scale = backingScale();
    const QRect window = widget_.rect();
    const PixelRect full{0, 0, static_cast<int>(std::lround(window.width() * scale)),
                         static_cast<int>(std::lround(window.height() * scale))};
    const bool whole = full.width != sentPixels_.width || full.height != sentPixels_.height || scale != sentPixels_.scale;
    const QRegion damage = std::exchange(damage_, QRegion());
    QRect area = whole ? window : damage.boundingRect() & window;
    std::optional<PixelRect> at = pixelRectOf(area, scale);
    if (!at) {
        area = window;
        at = full;
    }
    if (area.isEmpty()) return;
    isDrawing_ = true;
    WidgetPixels drawn = drawnPixels(widget_, scale, area);
    isDrawing_ = false;
    const bool sent = whole ? sendWhole(std::move(drawn)) : sendChange(drawn, *at);
    if (sent) lastSent_ = ContinuousClock::now();
}

bool LayerWindow::sendWhole(WidgetPixels drawn) {
    const bool sent = registered_->setImage({drawn.width, drawn.height, drawn.scale, drawn.rgba});
    // When the window server refused, what it shows is not known: the next image goes whole.
    sentPixels_ = sent ? std::move(drawn) : WidgetPixels{};
    return sent;
}

bool LayerWindow::sendChange(const WidgetPixels& drawn, const PixelRect& at) {
    const std::optional<PixelRect> changed = changedPixels(sentPixels_, drawn, at.x, at.y);
    if (!changed) return false;
    paste(sentPixels_, drawn, at.x, at.y);
    const std::vector<std::uint8_t> part = pixelsIn(sentPixels_, *changed);
    if (registered_->updateImage(changed->x, changed->y, {changed->width, changed->height, drawn.scale, part})) return true;
    sentPixels_ = {};
    return false;
}

}  // namespace vell
