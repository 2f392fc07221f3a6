#include "Vell/UI/Kit/GlassIconBubble.h"

#include "Platform/AppKit/SystemSymbolImage.h"

#include <QPainter>

#include <cmath>

namespace vell {

namespace {

// The regular material where the platform has none: a light frost that lets what is behind show faintly.
QColor frostedMaterial() { return QColor(255, 255, 255, 72); }

}  // namespace

GlassIconBubble::GlassIconBubble(std::string symbol, double size, QColor tint, bool showBackground, QWidget* parent)
    : QWidget(parent), symbol_(std::move(symbol)), size_(size), tint_(std::move(tint)), showBackground_(showBackground) {
    const int side = static_cast<int>(std::lround(size_));
    setFixedSize(side, side);
    setAttribute(Qt::WA_TranslucentBackground);
}

void GlassIconBubble::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    draw(painter, QRectF(rect()), symbol_, tint_, showBackground_);
}

void GlassIconBubble::draw(QPainter& painter, const QRectF& frame, std::string_view symbol, const QColor& tint,
                           bool showBackground) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (showBackground) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(frostedMaterial());
        painter.drawEllipse(frame);
    }
    // The opacity applies to the drawn symbol as a whole, so its overlapping strokes do not add up.
    const int symbolSide = static_cast<int>(std::lround(symbolPointSize(frame.width())));
    const QImage image = systemSymbolImage(symbol, symbolSide, tint);
    if (!image.isNull()) {
        const QRectF area(frame.center().x() - symbolSide / 2.0, frame.center().y() - symbolSide / 2.0, symbolSide,
                          symbolSide);
        painter.setOpacity(painter.opacity() * kTintOpacity);
        painter.drawImage(area, image);
    }
    painter.restore();
}

}  // namespace vell
