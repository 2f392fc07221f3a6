/*
 * Draws an outline over a card and fades it in and out. setShown records the direction, the
 * opacity to start from and the time, then starts the frame timeline. Each frame reaches advance,
 * which works out the opacity from the time elapsed and stops the timeline when the fade is over.
 * An event filter on the card keeps the outline at the card's size.
 */
#include "Vell/UI/Triggers/TriggerDragOutline.h"

#include "Vell/UI/Kit/EaseInOut.h"
#include "Vell/UI/Kit/LabelColors.h"
#include "Vell/UI/Kit/LabelColour.h"
#include "Vell/UI/Kit/ZelMetrics.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <chrono>

namespace vell {

namespace {

using namespace std::chrono_literals;

constexpr Duration kOutlineFadeDuration = 120ms;
constexpr qreal kOutlineWidth = 2;

}  // namespace

TriggerDragOutline::TriggerDragOutline(QWidget& card) : QWidget(&card) {
    setObjectName("triggerDragOutline");
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setGeometry(card.rect());
    card.installEventFilter(this);
    raise();
}

void TriggerDragOutline::setShown(bool shown) {
    if (shown == isShown_) return;
    isShown_ = shown;
    // Starting from the present opacity avoids a jump when the direction changes halfway: hidden
    // at 0.4, it fades from 0.4 to 0, again over the full 120 ms.
    fadeFrom_ = opacity_;
    fadeStart_ = ContinuousClock::now();
    frames_.setRunning(true);
}

void TriggerDragOutline::advance(ContinuousInstant now) {
    // The clamp makes a late frame land exactly on the target: 60 ms gives 0.5, and 200 ms gives
    // 1.
    const double progress = std::clamp(std::chrono::duration<double>(now - fadeStart_) / kOutlineFadeDuration, 0.0, 1.0);
    const double target = isShown_ ? 1 : 0;
    opacity_ = fadeFrom_ + (target - fadeFrom_) * easedInOut(progress);
    if (progress >= 1) frames_.setRunning(false);
    update();
}

bool TriggerDragOutline::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize) {
        setGeometry(parentWidget()->rect());
        raise();
    }
    // False lets the card go on to handle its own resize.
    return false;
}

void TriggerDragOutline::paintEvent(QPaintEvent*) {
    if (opacity_ <= 0) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor orange = labelColors::inAppearance(labelColors::orange, isDarkPalette(palette()));
    painter.setPen(QPen(labelColors::withOpacity(orange, opacity_), kOutlineWidth));
    // A pen is centred on its path, so the path is moved in by half the pen's width, here 1.
    // Without that the outer half of the line would be cut off at the widget's edge.
    const qreal inset = kOutlineWidth / 2;
    QPainterPath outline;
    outline.addRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset), zelMetrics::kCardRadius,
                           zelMetrics::kCardRadius);
    painter.drawPath(outline);
}

}  // namespace vell
