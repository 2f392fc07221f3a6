#pragma once

#include <QColor>
#include <QString>

class QPalette;
class QWidget;

namespace vell {

// The label draws its text in `colour` from now on, following its window's appearance: the kit's primary and
// secondary label colours (LabelColors.h) as its window's palette has them (WindowText and PlaceholderText,
// WindowPalette.h); another role of the kit in its light or dark value as the window's palette is light or dark, at
// each switch of it; any other colour as it is.
void setLabelColour(QWidget& label, QColor colour);

// Whether `palette` is the dark appearance's: its window is darker than mid grey.
bool isDarkPalette(const QPalette& palette);

// `colour` as a style sheet writes it, its alpha kept: "rgba(0, 0, 0, 26)".
QString styleSheetColour(QColor colour);

}  // namespace vell
