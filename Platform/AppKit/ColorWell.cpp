/*
 * Runs a well's editing link to the colour panel, from activate() to deactivate(). The
 * subscriptions in panelLink_ are themselves the state: the well is active exactly while that list
 * holds something. The colour goes to the panel through color_ and comes back through setColor_,
 * and an event filter on the well's window ends the link when that window hides.
 */
#include "Platform/AppKit/ColorWell.h"

#include "Platform/AppKit/ColorPanel.h"
#include "Platform/AppKit/QtColor.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>

#include <utility>

namespace vell {

namespace {

constexpr QSize kColorWellSize(38, 22);
constexpr double kColorWellRadius = 5;
// The ring of the well that edits in the panel now.
const QColor kActiveRing(0, 122, 255);

}  // namespace

ColorWell::ColorWell(ColorPanel& panel, bool supportsOpacity, std::function<CGColor()> color,
                     std::function<void(CGColor)> setColor, QWidget* parent)
    : QPushButton(parent), panel_(panel), supportsOpacity_(supportsOpacity), color_(std::move(color)),
      setColor_(std::move(setColor)) {
    setObjectName("colorWell");
    setFixedSize(kColorWellSize);
    setCursor(Qt::PointingHandCursor);
    connect(this, &QPushButton::clicked, this, [this] { activate(); });
}

ColorWell::~ColorWell() { watchWindow(nullptr); }

void ColorWell::activate() {
    // The well's old subscriptions go before the panel closes, and the new ones are made only
    // after it shows again, so its own closing here does not end the new activation.
    deactivate();
    if (panel_.isVisible()) panel_.close();
    panel_.setShowsAlpha(supportsOpacity_);
    const CGColor shown = color_();
    if (shown != panel_.color()) panel_.setColor(shown);
    panel_.orderFrontRegardless();
    // The panel's first value is the well's own colour as the panel holds it, which is no pick.
    awaitsFirstColor_ = true;
    panelLink_.push_back(panel_.colorValues().sink([this](const CGColor& picked) {
        if (std::exchange(awaitsFirstColor_, false) || !panel_.isVisible()) return;
        setColor_(picked);
        update();
    }));
    panelLink_.push_back(panel_.visibilityValues().sink([this](bool visible) {
        if (!visible) deactivate();
    }));
    watchWindow(window());
    update();
}

void ColorWell::deactivate() {
    if (!isActive()) return;
    panelLink_.clear();
    watchWindow(nullptr);
    update();
}

void ColorWell::watchWindow(QWidget* window) {
    if (watchedWindow_) watchedWindow_->removeEventFilter(this);
    watchedWindow_ = window;
    if (window) window->installEventFilter(this);
}

bool ColorWell::eventFilter(QObject* watched, QEvent* event) {
    if (watched == watchedWindow_ && event->type() == QEvent::Hide) deactivate();
    return QPushButton::eventFilter(watched, event);
}

void ColorWell::changeEvent(QEvent* event) {
    // The filter sits on the top-level window, which may be a different one under the new parent.
    if (event->type() == QEvent::ParentChange && isActive()) watchWindow(window());
    QPushButton::changeEvent(event);
}

void ColorWell::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // In the 38 by 22 well the frame is 36 by 20 and the swatch 32 by 16. The active ring, 2 wide
    // and centred on the frame, reaches 1 inward, which leaves a gap of 1 before the swatch.
    const QRectF frame = QRectF(rect()).adjusted(1, 1, -1, -1);
    QPainterPath swatch;
    swatch.addRoundedRect(frame.adjusted(2, 2, -2, -2), kColorWellRadius - 2, kColorWellRadius - 2);
    painter.fillPath(swatch, qColorOf(color_()));
    painter.setPen(QPen(isActive() ? kActiveRing : QColor(0, 0, 0, 60), isActive() ? 2 : 0.5));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(frame, kColorWellRadius, kColorWellRadius);
    if (!isEnabled()) painter.fillRect(rect(), QColor(255, 255, 255, 110));
}

}  // namespace vell
