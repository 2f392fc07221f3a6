#include "Vell/UI/Layout/LayoutBarItemView.h"

#include "Platform/AppKit/ImageResource.h"
#include "Platform/AppKit/QtImage.h"
#include "Platform/AppKit/SystemSymbolImage.h"
#include "Platform/Bundle/StringCatalog.h"
#include "Vell/UI/Kit/LabelColors.h"
#include "Vell/UI/Kit/LabelColour.h"
#include "Vell/UI/Layout/LayoutBarItemSource.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace vell {

namespace {

// Drawn large and scaled down, so that it is sharp at any size a view asks for.
constexpr int kLayoutBarSymbolPixels = 64;

QColor timesAlpha(QColor colour, double factor) {
    colour.setAlphaF(static_cast<float>(colour.alphaF() * factor));
    return colour;
}

// Drawn once for each appearance, in the accent's value for it.
const QImage& triggerBadgeImage(bool dark) {
    const auto draw = [](bool inDark) {
        const QColor accent = labelColors::inAppearance(labelColors::accent, inDark);
        return systemSymbolImage(LayoutBarItemView::triggerBadge().systemSymbolName, kLayoutBarSymbolPixels,
                                 SymbolPalette{accent, accent});
    };
    static const QImage images[] = {draw(false), draw(true)};
    return images[dark ? 1 : 0];
}

const QImage& warningBadgeImage() {
    static const QImage image = ImageResource("Warning").image();
    return image;
}

// `width` points wide at its own proportions, with its lower-left corner at `lowerLeft`.
void drawBadge(QPainter& painter, const QImage& image, QPointF lowerLeft, double width) {
    if (image.isNull() || image.width() == 0) return;
    const double height = width * image.height() / image.width();
    painter.drawImage(QRectF(lowerLeft.x(), lowerLeft.y() - height, width, height), image);
}

// Drawn once for each appearance, in the secondary text's value for it.
const QImage& genericMenuBarSymbol(bool dark) {
    const auto draw = [](bool inDark) {
        return systemSymbolImage("menubar.rectangle", kLayoutBarSymbolPixels,
                                 labelColors::inAppearance(labelColors::secondary, inDark));
    };
    static const QImage images[] = {draw(false), draw(true)};
    return images[dark ? 1 : 0];
}

}  // namespace

SymbolImage LayoutBarItemView::triggerBadge() { return {"bolt.fill", localized("Controlled by a trigger")}; }

// An unidentified Control Center slot keeps the generic symbol: whatever icon it could get would be a guess.
bool LayoutBarItemView::adoptAppIcon() {
    if (isUnidentifiedControlCenterSlot(item_)) return false;
    const ImageRef icon = source_.fallbackIcon(item_);
    if (!icon) return false;
    appIcon_ = qImageOf(*icon);
    placeholderResolvedFromApp_ = true;
    return true;
}

const QImage& LayoutBarItemView::placeholderImage() const {
    return placeholderResolvedFromApp_ ? appIcon_ : genericMenuBarSymbol(isDarkPalette(palette()));
}

void LayoutBarItemView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const double alpha = opacity();
    if (usesPlaceholder()) {
        drawPlaceholder(painter, alpha);
    } else {
        painter.setOpacity(alpha);
        painter.drawImage(QRectF(rect()), cachedPicture_);
        painter.setOpacity(1);
    }
    if (isDraggingPlaceholder()) return;
    drawBadges(painter);
}

void LayoutBarItemView::drawBadges(QPainter& painter) {
    if (isControlledByTrigger()) {
        drawBadge(painter, triggerBadgeImage(isDarkPalette(palette())), QPointF(0, height()), 11);
    }
    if (!source_.ownerResponds(item_.ownerPID)) {
        drawBadge(painter, warningBadgeImage(), QPointF(width() - 15, height()), 15);
    }
}

void LayoutBarItemView::drawPlaceholder(QPainter& painter, double alpha) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(2, 2, -2, -2);
    QPainterPath outline;
    outline.addRoundedRect(box, 6, 6);
    const bool dark = isDarkPalette(palette());
    painter.fillPath(outline, timesAlpha(labelColors::inAppearance(labelColors::quaternary, dark), 0.35 * alpha));
    painter.setPen(QPen(timesAlpha(labelColors::inAppearance(labelColors::separator, dark), 0.6 * alpha), 1));
    painter.drawPath(outline);
    painter.restore();
    // The generic symbol gives way to the owner's icon at the first redraw after the icon is known.
    if (!placeholderResolvedFromApp_) adoptAppIcon();
    const QImage& placeholder = placeholderImage();
    if (placeholder.isNull()) return;
    const QRectF iconArea = box.adjusted(2, 2, -2, -2);
    const double side = std::min(iconArea.width(), iconArea.height());
    if (side <= 0) return;
    const QRectF square(iconArea.center().x() - side / 2, iconArea.center().y() - side / 2, side, side);
    const bool isTemplate = !placeholderResolvedFromApp_;
    const double iconAlpha = isEnabled ? alpha * (isTemplate ? 0.8 : 0.9) : alpha * 0.5;
    painter.setOpacity(iconAlpha);
    painter.drawImage(square, placeholder);
    painter.setOpacity(1);
}

}  // namespace vell
