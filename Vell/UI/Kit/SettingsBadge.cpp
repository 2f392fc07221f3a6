/*
 * Sets up a centred plain-text label once, then at each paint fills a capsule and lets QLabel draw
 * the text over it.
 */
#include "Vell/UI/Kit/SettingsBadge.h"

#include "Vell/UI/Kit/LabelColors.h"
#include "Vell/UI/Kit/LabelColour.h"
#include "Vell/UI/Kit/ZelMetrics.h"

#include <QPainter>

namespace vell {

SettingsBadge::SettingsBadge(const QString& text, const QFont& font, QColor colour, QColor fill)
    : QLabel(text), fill_(fill) {
    setTextFormat(Qt::PlainText);
    setFont(font);
    setLabelColour(*this, colour);
    setAlignment(Qt::AlignCenter);
    setContentsMargins(zelMetrics::kBadgeHorizontalPadding, zelMetrics::kBadgeVerticalPadding,
                       zelMetrics::kBadgeHorizontalPadding, zelMetrics::kBadgeVerticalPadding);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

// The capsule is painted rather than styled, so that its fill follows the window's appearance as the text does.
void SettingsBadge::paintEvent(QPaintEvent* event) {
    {
        // The inner block ends this painter before QLabel opens its own, as a widget takes one
        // active painter at a time.
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(labelColors::inAppearance(fill_, isDarkPalette(palette())));
        const QRectF capsule = QRectF(rect());
        // Half the height as the radius makes both ends half circles: a badge 20 high gets a
        // radius of 10.
        painter.drawRoundedRect(capsule, capsule.height() / 2, capsule.height() / 2);
    }
    QLabel::paintEvent(event);
}

}  // namespace vell
