#include "Vell/UI/Kit/FormSwitchStyle.h"

#include "Vell/UI/Kit/LabelColour.h"

#include <QStyleOption>

namespace vell {

FormSwitchStyle& FormSwitchStyle::shared() {
    // Never destroyed: switches anywhere may still point at it while the application winds down.
    static auto* const style = new FormSwitchStyle;
    return *style;
}

// The box moves to the trailing edge, the title takes what lies before it; the row's whole width takes the click.
QRect FormSwitchStyle::subElementRect(SubElement element, const QStyleOption* option, const QWidget* widget) const {
    const QRect box = QProxyStyle::subElementRect(SE_CheckBoxIndicator, option, widget);
    const QRect trailingBox(option->rect.right() - box.width() + 1, box.top(), box.width(), box.height());
    const int gap = pixelMetric(PM_CheckBoxLabelSpacing, option, widget);
    switch (element) {
        case SE_CheckBoxIndicator: return visualRect(option->direction, option->rect, trailingBox);
        case SE_CheckBoxContents: {
            const QRect title(option->rect.left(), option->rect.top(), option->rect.width() - box.width() - gap,
                              option->rect.height());
            return visualRect(option->direction, option->rect, title);
        }
        case SE_CheckBoxClickRect: return option->rect;
        default: return QProxyStyle::subElementRect(element, option, widget);
    }
}

// The base style would draw the box and the title where it places them itself.
void FormSwitchStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                                  const QWidget* widget) const {
    const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option);
    if (element != CE_CheckBox || !button) {
        QProxyStyle::drawControl(element, option, painter, widget);
        return;
    }
    QStyleOptionButton part = *button;
    part.rect = subElementRect(SE_CheckBoxIndicator, button, widget);
    // In the dark appearance a Mac's box is a control's grey, which stands out of the row; the field's near black
    // of the base style is lost in it.
    if (isDarkPalette(part.palette)) part.palette.setColor(QPalette::Base, part.palette.color(QPalette::Button));
    drawPrimitive(PE_IndicatorCheckBox, &part, painter, widget);
    part.rect = subElementRect(SE_CheckBoxContents, button, widget);
    part.palette = button->palette;
    drawControl(CE_CheckBoxLabel, &part, painter, widget);
    if (button->state.testFlag(State_HasFocus)) {
        QStyleOptionFocusRect focus;
        focus.QStyleOption::operator=(*button);
        focus.rect = subElementRect(SE_CheckBoxFocusRect, button, widget);
        drawPrimitive(PE_FrameFocusRect, &focus, painter, widget);
    }
}

}  // namespace vell
