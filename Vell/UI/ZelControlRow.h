#pragma once

#include <QString>

class QLabel;
class QWidget;

namespace vell {

// Lays `control` out as a settings row in `row`: the row title `label` at the leading end (none when it is empty)
// and the control at the trailing end at its own size. Answers the title's label, null without one.
QLabel* layOutControlRow(QWidget& row, const QString& label, QWidget* control);

// The glass button look of the kit's menu buttons and pickers.
void styleAsGlassButton(QWidget& button);

}  // namespace vell
