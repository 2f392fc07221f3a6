#include "Vell/UI/GlassIconBubble.h"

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
    painter.setRenderHint(QPainter::Antialiasing);
    if (showBackground_) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(frostedMaterial());
        painter.drawEllipse(rect());
    }
    // The opacity applies to the drawn symbol as a whole, so its overlapping strokes do not add up.
    const int symbolSide = static_cast<int>(std::lround(symbolPointSize(size_)));
    const QImage symbol = systemSymbolImage(symbol_, symbolSide, tint_);
    if (symbol.isNull()) return;
    const QRect area((width() - symbolSide) / 2, (height() - symbolSide) / 2, symbolSide, symbolSide);
    painter.setOpacity(kTintOpacity);
    painter.drawImage(area, symbol);
}

}  // namespace vell
