/*
 * Sizes, colours and paints the capsule and starts its drag. The size is fixed once in the
 * constructor from the text's width in the badge font, while each paint asks look() afresh, so a
 * changed bar colour or drag state shows at the next repaint. A drag hands the base class a grab
 * of the widget as its picture.
 */
#include "Vell/UI/Layout/LayoutBarNewItemsBadgeView.h"

#include "Vell/Foundation/ColorBrightness.h"
#include "Vell/UI/Kit/LocalizedText.h"
#include "Vell/UI/Kit/SharedFonts.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace vell {

namespace {

QFont badgeFont() { return sharedFonts::weighted(sharedFonts::subheadline(), QFont::DemiBold); }

}  // namespace

LayoutBarNewItemsBadgeView::LayoutBarNewItemsBadgeView(QWidget* parent) : LayoutBarArrangedWidget(parent) {
    setAcceptDrops(false);
    const double textWidth = QFontMetricsF(badgeFont()).horizontalAdvance(text());
    // Rounded up so that the text never gets less room than it measures: a text 61.2 wide gives 62
    // + 20 = 82.
    resize(static_cast<int>(std::ceil(textWidth)) + 20, 24);
}

QString LayoutBarNewItemsBadgeView::text() { return localizedText("New Items"); }

LayoutBarNewItemsBadgeView::Look LayoutBarNewItemsBadgeView::look() const {
    const std::optional<double> shade = averageColorInfo ? brightness(averageColorInfo->color) : std::nullopt;
    const QColor colour = shade && *shade > 0.67 ? QColor(Qt::black) : QColor(Qt::white);
    // While dragged, fill, outline and text fade together: 0.25 becomes 0.1125, 0.65 becomes
    // 0.2925 and 1 becomes 0.45.
    const double factor = isDraggingPlaceholder() ? 0.45 : 1.0;
    return {colour, 0.25 * factor, 0.65 * factor, factor};
}

void LayoutBarNewItemsBadgeView::paintEvent(QPaintEvent*) {
    const Look drawn = look();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath outline;
    // The half-point inset keeps the one-point outline, which is centred on its path, wholly
    // inside the widget.
    outline.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    painter.fillPath(outline, labelColors::withOpacity(drawn.colour, drawn.fillAlpha));
    painter.setPen(QPen(labelColors::withOpacity(drawn.colour, drawn.outlineAlpha), 1));
    painter.drawPath(outline);
    painter.setFont(badgeFont());
    painter.setPen(labelColors::withOpacity(drawn.colour, drawn.textAlpha));
    painter.drawText(rect(), Qt::AlignCenter, text());
}

void LayoutBarNewItemsBadgeView::mouseMoveEvent(QMouseEvent* event) {
    LayoutBarArrangedWidget::mouseMoveEvent(event);
    if ((event->buttons() & Qt::LeftButton) && isInLiveContainer()) beginDrag(*event, grab());
}

}  // namespace vell
