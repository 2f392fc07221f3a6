#include "Platform/AppKit/MacMenuStyle.h"

#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QStyleOption>

namespace vell {

namespace {

// The highlight stands this far in from the menu's sides, its corners rounded by this much, in points.
constexpr int kHighlightInset = 5;
constexpr qreal kHighlightRadius = 4;
// The check mark's stroke, in points.
constexpr qreal kCheckMarkWidth = 1.6;

void drawHighlight(const QStyleOptionMenuItem& item, QPainter& painter) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(item.palette.highlight());
    painter.drawRoundedRect(QRectF(item.rect.adjusted(kHighlightInset, 0, -kHighlightInset, 0)), kHighlightRadius,
                            kHighlightRadius);
    painter.restore();
}

void drawCheckMark(const QStyleOption& option, QPainter& painter) {
    const QRectF box = option.rect;
    QPainterPath mark;
    mark.moveTo(box.left() + box.width() * 0.2, box.top() + box.height() * 0.55);
    mark.lineTo(box.left() + box.width() * 0.42, box.top() + box.height() * 0.78);
    mark.lineTo(box.left() + box.width() * 0.82, box.top() + box.height() * 0.24);
    const bool selected = option.state.testFlag(QStyle::State_Selected);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(selected ? option.palette.highlightedText() : option.palette.text(), kCheckMarkWidth, Qt::SolidLine,
                        Qt::RoundCap, Qt::RoundJoin));
    painter.drawPath(mark);
    painter.restore();
}

}  // namespace

MacMenuStyle& MacMenuStyle::shared() {
    // Never destroyed: menus may still point at it while the application winds down.
    static auto* const style = new MacMenuStyle;
    return *style;
}

void MacMenuStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                               const QWidget* widget) const {
    const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
    if (element != CE_MenuItem || !item || !item->state.testFlag(State_Selected) ||
        !item->state.testFlag(State_Enabled)) {
        QProxyStyle::drawControl(element, option, painter, widget);
        return;
    }
    drawHighlight(*item, *painter);
    // The platform's style draws the entry over it, in the highlighted text's colour, with a highlight of its own
    // made clear.
    QStyleOptionMenuItem entry = *item;
    entry.palette.setColor(QPalette::Highlight, Qt::transparent);
    QProxyStyle::drawControl(element, &entry, painter, widget);
}

void MacMenuStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                                 const QWidget* widget) const {
    if (element != PE_IndicatorCheckBox || !qobject_cast<const QMenu*>(widget)) {
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        return;
    }
    if (option->state.testFlag(State_On)) drawCheckMark(*option, *painter);
}

}  // namespace vell
