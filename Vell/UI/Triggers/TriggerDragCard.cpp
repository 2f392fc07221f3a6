/*
 * Paints a still picture of a trigger row directly, without building its widgets. Text is measured
 * first because the fonts help to fix the card's height; then the shadow, the filled shape and its
 * outline are painted in that order, with the contents on top. The handle and the priority number
 * are placed from the left, the switch and the status from the right, and the title gets the room
 * between. Positions are in logical units, which the pixmap's device pixel ratio turns into
 * pixels.
 */
#include "Vell/UI/Triggers/TriggerDragCard.h"

#include "Platform/AppKit/SystemSymbolImage.h"
#include "Vell/UI/Kit/LabelColors.h"
#include "Vell/UI/Kit/LabelColour.h"
#include "Vell/UI/Kit/SharedFonts.h"
#include "Vell/UI/Kit/ZelMetrics.h"
#include "Vell/UI/Triggers/TriggerStatusTexts.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>

namespace vell {

namespace {

constexpr int kDragCardWidth = 560;
constexpr int kDragCardHorizontalPadding = 12;
constexpr int kDragCardVerticalPadding = 8;
constexpr int kDragCardSpacing = 8;
constexpr int kDragCardStatusSpacing = 4;
constexpr int kDragCardStatusDotSide = 7;
constexpr int kDragCardPriorityMinimumWidth = 14;
constexpr QSize kDragCardSwitchSize{40, 22};
constexpr int kDragCardKnobInset = 2;
constexpr qreal kDragCardOutlineOpacity = 0.25;
constexpr qreal kDragCardShadowOpacity = 0.18;
// The widest shadow shape reaches 10 beyond the card and is moved down by 3, so the margin of 13
// is what its lower edge needs.
constexpr int kDragCardShadowRadius = 10;
constexpr int kDragCardShadowDrop = 3;
// Room around the card for its shadow.
constexpr int kDragCardShadowMargin = kDragCardShadowRadius + kDragCardShadowDrop;

QColor atOpacity(QColor colour, qreal opacity) {
    // Scales the colour's own alpha instead of replacing it: an alpha of 0.5 at opacity 0.25
    // becomes 0.125.
    colour.setAlphaF(colour.alphaF() * opacity);
    return colour;
}

QPainterPath dragCardShape(const QRectF& frame, qreal radius) {
    QPainterPath path;
    path.addRoundedRect(frame, radius, radius);
    return path;
}

// A soft shadow: the card's shape drawn ever wider and fainter, offset downwards.
void paintDragCardShadow(QPainter& painter, const QRectF& card) {
    const QRectF dropped = card.translated(0, kDragCardShadowDrop);
    for (int spread = kDragCardShadowRadius; spread > 0; --spread) {
        // Share rises from about 0.09 at spread 10 to about 0.91 at spread 1, and squaring it
        // weakens the outer shapes further. The shapes overlap, so their darkness adds up towards
        // the card, and dividing by the radius spreads the opacity over the ten of them: at spread
        // 1 the alpha is 255 * 0.18 * 0.83 / 10, cut to 3. The corner radius grows with the spread
        // to keep the edges parallel to the card's.
        const qreal share = 1.0 - static_cast<qreal>(spread) / (kDragCardShadowRadius + 1);
        painter.fillPath(
            dragCardShape(dropped.adjusted(-spread, -spread, spread, spread), zelMetrics::kCardRadius + spread),
            QColor(0, 0, 0, static_cast<int>(255 * kDragCardShadowOpacity * share * share / kDragCardShadowRadius)));
    }
}

void paintDragCardSwitch(QPainter& painter, const QRectF& frame, bool isOn, bool dark) {
    const qreal round = frame.height() / 2;
    const QColor off = atOpacity(labelColors::inAppearance(labelColors::secondary, dark), kDragCardOutlineOpacity);
    painter.fillPath(dragCardShape(frame, round), isOn ? labelColors::inAppearance(labelColors::accent, dark) : off);
    const qreal knob = frame.height() - 2 * kDragCardKnobInset;
    // For a switch 40 by 22 the knob is 22 - 4 = 18 wide. Measured from the switch's left edge it
    // starts at 2 when off and at 40 - 2 - 18 = 20 when on, which leaves the same gap of 2 at
    // either end.
    const qreal knobX = isOn ? frame.right() - kDragCardKnobInset - knob : frame.left() + kDragCardKnobInset;
    painter.setBrush(Qt::white);
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QRectF(knobX, frame.top() + kDragCardKnobInset, knob, knob));
}

}  // namespace

QPixmap triggerDragCard(const TriggerRowState& state, const QPalette& window, qreal devicePixelRatio) {
    // A pixmap has no widget whose appearance it could follow, so the label colours are resolved
    // here from the window's palette.
    const bool dark = isDarkPalette(window);
    const QColor primary = labelColors::inAppearance(labelColors::primary, dark);
    const QColor secondary = labelColors::inAppearance(labelColors::secondary, dark);
    const QFont titleFont = sharedFonts::body();
    const QFont captionFont = sharedFonts::caption();
    const QFont priorityFont = sharedFonts::monospacedDigits(captionFont);
    const QFontMetrics titleMetrics(titleFont);
    const QFontMetrics captionMetrics(captionFont);
    const QFontMetrics priorityMetrics(priorityFont);
    const QString priority = QString::number(state.priorityNumber);
    const QString status = QString::fromStdString(statusLabel(state.liveStatus));
    const int handleSide = titleMetrics.height();
    // The switch sets the least height: with a title font no taller than 22 the card is 22 + 2 * 8
    // = 38 high, and a taller font makes it grow.
    const int contentHeight = std::max({handleSide, titleMetrics.height(), kDragCardSwitchSize.height()});
    const QSize card(kDragCardWidth, contentHeight + 2 * kDragCardVerticalPadding);

    // The pixmap is sized in device pixels: at a ratio of 2 its width is (560 + 26) * 2 = 1172.
    // Once the ratio is set, the painter works in logical units, so the card starts at (13, 13)
    // whatever the ratio.
    QPixmap picture((card + QSize(2 * kDragCardShadowMargin, 2 * kDragCardShadowMargin)) * devicePixelRatio);
    picture.setDevicePixelRatio(devicePixelRatio);
    // A new pixmap's contents are undefined, and the margin around the card has to stay
    // see-through.
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF frame(QPointF(kDragCardShadowMargin, kDragCardShadowMargin), card);
    paintDragCardShadow(painter, frame);
    const QPainterPath shape = dragCardShape(frame, zelMetrics::kCardRadius);
    painter.fillPath(shape, window.color(QPalette::Window));
    painter.setPen(QPen(atOpacity(secondary, kDragCardOutlineOpacity), 1));
    painter.drawPath(shape);

    const qreal middle = frame.center().y();
    qreal x = frame.left() + kDragCardHorizontalPadding;
    const qreal right = frame.right() - kDragCardHorizontalPadding;
    const auto centredRow = [middle](qreal left, qreal width, qreal height) {
        return QRectF(left, middle - height / 2, width, height);
    };

    // Asked for at twice its side and marked with a ratio of 2, so that it keeps its detail when
    // drawn into a square of handleSide logical units.
    QImage handle = systemSymbolImage("line.3.horizontal", handleSide * 2, secondary);
    handle.setDevicePixelRatio(2);
    painter.drawImage(centredRow(x, handleSide, handleSide), handle);
    x += handleSide + kDragCardSpacing;

    // Numbers narrower than the minimum share one column width, so the titles after them start at
    // the same place; a wider number pushes the title to the right.
    const int priorityWidth = std::max(kDragCardPriorityMinimumWidth, priorityMetrics.horizontalAdvance(priority));
    painter.setFont(priorityFont);
    painter.setPen(secondary);
    painter.drawText(centredRow(x, priorityWidth, priorityMetrics.height()), Qt::AlignCenter, priority);
    x += priorityWidth + kDragCardSpacing;

    const qreal statusWidth = kDragCardStatusDotSide + kDragCardStatusSpacing + captionMetrics.horizontalAdvance(status);
    // Laid out leftwards from the padded right edge. The card spans 13 to 573, so `right` is 561,
    // the switch starts at 521, the status ends at 513 and the title ends 8 before the status
    // begins.
    const qreal switchLeft = right - kDragCardSwitchSize.width();
    const qreal statusLeft = switchLeft - kDragCardSpacing - statusWidth;
    // A long status could make the difference negative, so the width stops at 0.
    const qreal titleWidth = std::max<qreal>(0, statusLeft - kDragCardSpacing - x);
    painter.setFont(titleFont);
    painter.setPen(primary);
    painter.drawText(centredRow(x, titleWidth, titleMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                     titleMetrics.elidedText(QString::fromStdString(state.label), Qt::ElideRight,
                                             static_cast<int>(titleWidth)));

    painter.setBrush(labelColors::inAppearance(statusColour(state.liveStatus), dark));
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(centredRow(statusLeft, kDragCardStatusDotSide, kDragCardStatusDotSide));
    painter.setFont(captionFont);
    painter.setPen(secondary);
    painter.drawText(centredRow(statusLeft + kDragCardStatusDotSide + kDragCardStatusSpacing, statusWidth, captionMetrics.height()),
                     Qt::AlignLeft | Qt::AlignVCenter, status);

    paintDragCardSwitch(painter, centredRow(switchLeft, kDragCardSwitchSize.width(), kDragCardSwitchSize.height()),
                        state.trigger.isEnabled, dark);
    return picture;
}

}  // namespace vell
