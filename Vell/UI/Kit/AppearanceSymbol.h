#pragma once

#include "Vell/UI/Kit/LabelColors.h"

#include <QColor>

#include <optional>
#include <string>

class QAbstractButton;
class QLabel;
class QPixmap;

namespace vell {

// A system symbol drawn in one of the kit's roles (LabelColors.h) in the value of its window's appearance, drawn
// again at each switch of it, so that it reads on the dark window as on the light one. Main thread only.

// The label shows the symbol on a square of `side` points, drawn at the label's pixel density.
void showSymbol(QLabel& label, std::string symbol, int side, QColor role = labelColors::secondary);
// The label shows `picture`, the same in either appearance, in place of a symbol it showed before.
void showPicture(QLabel& label, const QPixmap& picture);
// The button shows the symbol beside its title, on a square of `side` points or at the height of its text, in the
// tertiary role while it is disabled; where the platform cannot draw the symbol, the title alone. A later call shows
// another symbol in place of the first.
void showButtonSymbol(QAbstractButton& button, std::string symbol, QColor role = labelColors::primary,
                      std::optional<int> side = std::nullopt);

}  // namespace vell
