#pragma once

#include <QColor>
#include <QString>

class QWidget;

namespace vell {

// The label draws its text in `colour` from now on: the kit's primary and secondary label colours
// (LabelColors.h) as its window's palette has them (WindowText and PlaceholderText, WindowPalette.h), so that they
// follow the window's appearance; any other colour as it is.
void setLabelColour(QWidget& label, QColor colour);

// `colour` as a style sheet writes it, its alpha kept: "rgba(0, 0, 0, 26)".
QString styleSheetColour(QColor colour);

}  // namespace vell
