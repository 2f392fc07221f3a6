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
        palette.setColor(QPalette::WindowText, colour);
        label.setPalette(palette);
        label.setForegroundRole(QPalette::WindowText);
    }
}

}  // namespace vell
