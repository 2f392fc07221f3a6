#include "Platform/AppKit/MacButtonStyle.h"

#include <QPainter>
#include <QPushButton>
#include <QStyleOption>

namespace vell {

namespace {

constexpr char kDestructiveProperty[] = "hasDestructiveAction";
// The system's red in the light and the dark appearance.
constexpr QColor kLightRed{255, 59, 48};
constexpr QColor kDarkRed{255, 69, 58};

QColor systemRed(const QPalette& palette) {
    return palette.color(QPalette::Window).lightnessF() < 0.5 ? kDarkRed : kLightRed;
}

// A default button's bezel, filled edge to edge as a Mac's, its corners rounded by this much, in points. It covers
// the same outline as its neighbours' bezels, so the buttons of a row line up.
constexpr qreal kBezelRadius = 5;

void drawDefaultBezel(const QStyleOptionButton& button, const QColor& fill, QPainter& painter) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(button.state.testFlag(QStyle::State_Sunken) ? fill.darker(115) : fill);
    painter.drawRoundedRect(QRectF(button.rect), kBezelRadius, kBezelRadius);
    painter.restore();
}

}  // namespace

MacButtonStyle& MacButtonStyle::shared() {
    // Never destroyed: buttons may still point at it while the application winds down.
    static auto* const style = new MacButtonStyle;
    return *style;
}

void MacButtonStyle::apply(QPushButton& button, bool destructive) {
    button.setProperty(kDestructiveProperty, destructive);
    button.setStyle(&shared());
}

bool MacButtonStyle::isDestructive(const QWidget* button) {
    return button && button->property(kDestructiveProperty).toBool();
}

void MacButtonStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                                 const QWidget* widget) const {
    const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option);
    const bool destructive = isDestructive(widget);
    const bool isDefault = button && button->features.testFlag(QStyleOptionButton::DefaultButton) &&
                           button->state.testFlag(State_Enabled);
    if (element != CE_PushButton || !button || (!isDefault && !destructive)) {
        QProxyStyle::drawControl(element, option, painter, widget);
        return;
    }
    if (!isDefault) {
        // A destructive action's title in red, on the platform's own bezel.
        QStyleOptionButton drawn = *button;
        drawn.palette.setColor(QPalette::ButtonText, systemRed(button->palette));
        QProxyStyle::drawControl(element, &drawn, painter, widget);
        return;
    }
    const QColor fill = destructive ? systemRed(button->palette) : button->palette.color(QPalette::Highlight);
    drawDefaultBezel(*button, fill, *painter);
    QStyleOptionButton label = *button;
    label.rect = subElementRect(SE_PushButtonContents, button, widget);
    label.palette.setColor(QPalette::ButtonText, button->palette.color(QPalette::HighlightedText));
    QProxyStyle::drawControl(CE_PushButtonLabel, &label, painter, widget);
}

}  // namespace vell
