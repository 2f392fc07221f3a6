/*
 * Paints a marker in three layers: slanted stripes clipped to a rounded shape, a border along that
 * shape, and a text label on a filled box in the centre. Stripes, border and text share one
 * contrast colour, which is worked out from the stored colour info at each paint. Replacing that
 * info therefore only has to store it and schedule a repaint.
 */
#include "Vell/UI/Layout/NotchIndicatorView.h"

#include "Platform/AppKit/QtColor.h"
#include "Vell/Foundation/ColorBrightness.h"
#include "Vell/UI/Kit/DefaultLayoutBarColor.h"
#include "Vell/UI/Kit/LocalizedText.h"
#include "Vell/UI/Kit/SharedFonts.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <utility>

namespace vell {

namespace {

QColor notchWithAlpha(QColor colour, double alpha) {
    colour.setAlphaF(static_cast<float>(alpha));
    return colour;
}

}  // namespace

NotchIndicatorView::NotchIndicatorView(std::optional<MenuBarAverageColorInfo> averageColorInfo, QWidget* parent)
    : QWidget(parent), averageColorInfo_(std::move(averageColorInfo)) {
    setAcceptDrops(false);
    // Mouse events go to whatever lies beneath, as if this widget were not there.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void NotchIndicatorView::setAverageColorInfo(std::optional<MenuBarAverageColorInfo> info) {
    averageColorInfo_ = std::move(info);
    // Counts each call, even one that passes the same colour again.
    ++contentBuilds_;
    update();
}

QColor NotchIndicatorView::contrastColour(const std::optional<MenuBarAverageColorInfo>& info) {
    // White is also the answer when the brightness of the colour cannot be worked out, and at
    // exactly 0.67.
    const std::optional<double> shade = info ? brightness(info->color) : std::nullopt;
    return shade && *shade > 0.67 ? QColor(Qt::black) : QColor(Qt::white);
}

std::vector<double> NotchIndicatorView::stripeStarts(double width, double height) {
    std::vector<double> starts;
    // Written as a negation so that a NaN size also yields no stripes.
    if (!(width + height > 0)) return starts;
    // A stripe leans right by the full height, so starts left of 0 are needed to cover the left
    // corner. For 20 by 10 they run -30, -22, -14 and so on up to 26.
    for (double x = -(width + height); x < width + height; x += 8) starts.push_back(x);
    return starts;
}

void NotchIndicatorView::paintEvent(QPaintEvent*) {
    const QColor contrast = contrastColour(averageColorInfo_);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()).adjusted(3, 3, -3, -3), 9, 9);

    // The clip is for the stripes alone; restoring the state lifts it before the border and label
    // are drawn.
    painter.save();
    painter.setClipPath(shape);
    const double w = width();
    const double h = height();
    for (const double x : stripeStarts(w, h)) {
        // Rises at 45 degrees and is 3 wide, leaving gaps of 5. With h = 20 and x = 10 it spans 10
        // to 13 at the bottom and 30 to 33 at the top.
        const QPolygonF stripe({QPointF(x, h), QPointF(x + h, 0), QPointF(x + h + 3, 0), QPointF(x + 3, h)});
        QPainterPath path;
        path.addPolygon(stripe);
        painter.fillPath(path, notchWithAlpha(contrast, 0.5));
    }
    painter.restore();

    // Stroked inside the shape's edge.
    QPainterPath border;
    // A pen 1 wide is centred on its path, so an inset of 3.5 puts the line between 3 and 4, just
    // within the shape inset by 3; the radius shrinks by the same half.
    border.addRoundedRect(QRectF(rect()).adjusted(3.5, 3.5, -3.5, -3.5), 8.5, 8.5);
    painter.setPen(QPen(notchWithAlpha(contrast, 0.65), 1));
    painter.drawPath(border);

    const QString text = localizedText("Notch");
    const QFont& font = sharedFonts::footnote();
    const QSizeF textSize = QFontMetricsF(font).size(Qt::TextSingleLine, text);
    // Leaves 6 on either side of the text and 2 above and below: text of 30 by 12 gets a box of 42
    // by 16.
    const QSizeF labelSize(textSize.width() + 12, textSize.height() + 4);
    const QRectF label(QPointF((w - labelSize.width()) / 2, (h - labelSize.height()) / 2), labelSize);
    const QColor background = averageColorInfo_ ? qColorOf(averageColorInfo_->color)
                                                : qColorOf(defaultLayoutBarColor(SystemAppearance::light));
    QPainterPath labelShape;
    labelShape.addRoundedRect(label, 4, 4);
    painter.fillPath(labelShape, background);
    painter.setFont(font);
    painter.setPen(contrast);
    painter.drawText(label, Qt::AlignCenter, text);
}

}  // namespace vell
