/*
 * Wraps a given widget in a padded, translucent capsule that it paints itself; the layout fixes
 * the padding and makes the content a child.
 */
#include "Vell/UI/Tour/SlideHUD.h"

#include "Vell/UI/Kit/ZelMetrics.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>

namespace vell {

SlideHUD::SlideHUD(QWidget* content, QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TranslucentBackground);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(zelMetrics::kCardInset, zelMetrics::kControlSpacing, zelMetrics::kCardInset,
                               zelMetrics::kControlSpacing);
    layout->addWidget(content);
}

// The platform's regular glass where there is none: a light frost with a faint rim.
void SlideHUD::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The one-pixel rim is centred on its path, so half a pixel is taken off each side to keep it
    // inside the widget. The radius of half the height rounds the ends fully.
    const QRectF capsule = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath path;
    path.addRoundedRect(capsule, capsule.height() / 2, capsule.height() / 2);
    painter.fillPath(path, QColor(255, 255, 255, 110));
    painter.setPen(QPen(QColor(255, 255, 255, 160), 1));
    painter.drawPath(path);
}

}  // namespace vell
