/*
 * Changes a base style in two places, the size of push buttons and the panel painted behind them,
 * and passes other sizes and primitives on to QProxyStyle.
 */
#include "Vell/UI/Kit/SettingsGlassButtonStyle.h"

#include <QAbstractButton>
#include <QPainter>
#include <QPainterPath>
#include <QStyleOption>

namespace vell {

// A widget does not take ownership of the style it is given, so one object can serve many buttons.
void SettingsGlassButtonStyle::apply(QAbstractButton& button) { button.setStyle(&shared()); }

SettingsGlassButtonStyle& SettingsGlassButtonStyle::shared() {
    // Never destroyed: buttons anywhere may still point at it while the application winds down.
    static auto* const style = new SettingsGlassButtonStyle;
    return *style;
}

QSize SettingsGlassButtonStyle::sizeFromContents(ContentsType type, const QStyleOption* option,
                                                 const QSize& contents, const QWidget* widget) const {
    const QSize size = QProxyStyle::sizeFromContents(type, option, contents, widget);
    if (type != CT_PushButton) return size;
    // Both sides get the padding: 60 by 24 becomes 92 by 24.
    return size + QSize(2 * kHorizontalPadding, 0);
}

void SettingsGlassButtonStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option,
                                             QPainter* painter, const QWidget* widget) const {
    if (element != PE_PanelButtonCommand) {
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        return;
    }
    const bool enabled = option->state.testFlag(State_Enabled);
    const bool pressed = option->state.testFlag(State_Sunken);
    // The half-point inset keeps the rim, a pen 1 wide centred on the path, inside the button's
    // rectangle.
    const QRectF bounds = QRectF(option->rect).adjusted(0.5, 0.5, -0.5, -0.5);
    // Capped at half the height for low buttons: 24 high leaves bounds of 23 and a radius of 11.5,
    // not 16.
    const qreal radius = std::min<qreal>(kCornerRadius, bounds.height() / 2);
    QColor glass = option->palette.color(QPalette::Button);
    glass.setAlphaF(pressed ? 0.9 : enabled ? 0.6 : 0.3);
    QColor rim = option->palette.color(QPalette::Mid);
    rim.setAlphaF(enabled ? 0.8 : 0.4);
    // The painter belongs to the caller, so its pen, brush and hints are put back afterwards.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(QPen(rim, 1));
    painter->setBrush(glass);
    painter->drawRoundedRect(bounds, radius, radius);
    painter->restore();
}

}  // namespace vell
