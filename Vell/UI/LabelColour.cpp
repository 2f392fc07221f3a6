/*
 * Picks a palette role for the two colours the palette carries, sets any other colour in the
 * label's own palette, and formats colours for style sheets.
 */
#include "Vell/UI/LabelColour.h"

#include "Vell/UI/LabelColors.h"

#include <QPalette>
#include <QWidget>

namespace vell {

void setLabelColour(QWidget& label, QColor colour) {
    if (colour == labelColors::primary) {
        label.setForegroundRole(QPalette::WindowText);
    } else if (colour == labelColors::secondary) {
        label.setForegroundRole(QPalette::PlaceholderText);
    } else {
        QPalette palette = label.palette();
        // Changes only this role in the copy, so the label's other palette colours stay.
        palette.setColor(QPalette::WindowText, colour);
        label.setPalette(palette);
        label.setForegroundRole(QPalette::WindowText);
    }
}

QString styleSheetColour(QColor colour) {
    return QString("rgba(%1, %2, %3, %4)").arg(colour.red()).arg(colour.green()).arg(colour.blue()).arg(colour.alpha());
}

}  // namespace vell
