/*
 * Paints a symbol centred on an optional frosted disc. The widget's paint event resolves the frost
 * from the current palette and passes it on with the tint to the drawing routine, which works on
 * the painter and frame it is given and restores the painter's state at the end.
 */
#include "Vell/UI/Kit/GlassIconBubble.h"

#include "Platform/AppKit/SystemSymbolImage.h"
#include "Vell/UI/Kit/LabelColors.h"
#include "Vell/UI/Kit/LabelColour.h"

#include <QPainter>

#include <cmath>

namespace vell {

GlassIconBubble::GlassIconBubble(std::string symbol, double size, QColor tint, bool showBackground, QWidget* parent)
    : QWidget(parent), symbol_(std::move(symbol)), size_(size), tint_(std::move(tint)), showBackground_(showBackground) {
    // Whole points only: a size of 21.5 gives a side of 22.
    const int side = static_cast<int>(std::lround(size_));
    setFixedSize(side, side);
    setAttribute(Qt::WA_TranslucentBackground);
}

void GlassIconBubble::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    std::optional<QColor> frost;
    // Read at each paint, so the disc follows the palette; the tint is used as it was given.
    if (showBackground_) frost = labelColors::inAppearance(labelColors::frost, isDarkPalette(palette()));
    draw(painter, QRectF(rect()), symbol_, tint_, frost);
}

void GlassIconBubble::draw(QPainter& painter, const QRectF& frame, std::string_view symbol, const QColor& tint,
                           std::optional<QColor> frost) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (frost) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(*frost);
        painter.drawEllipse(frame);
    }
    // The opacity applies to the drawn symbol as a whole, so its overlapping strokes do not add up.
    const int symbolSide = static_cast<int>(std::lround(symbolPointSize(frame.width())));
    const QImage image = systemSymbolImage(symbol, symbolSide, tint);
    if (!image.isNull()) {
        // Centred on the frame: in one 24 wide, a symbol of side 13 starts at 12 - 6.5 = 5.5.
        const QRectF area(frame.center().x() - symbolSide / 2.0, frame.center().y() - symbolSide / 2.0, symbolSide,
                          symbolSide);
        // Multiplied, so that a fade already set on the painter still counts; set after the disc,
        // which it therefore does not dim.
        painter.setOpacity(painter.opacity() * kTintOpacity);
        painter.drawImage(area, image);
    }
    painter.restore();
}

}  // namespace vell
