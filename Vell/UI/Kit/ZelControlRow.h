#pragma once

#include <QString>

class QCheckBox;
class QLabel;
class QWidget;

namespace vell {

// Whether the control takes whatever width its row gives it (a slider), rather than a size of its own: its
// horizontal size policy expands.
bool takesTheRowsWidth(const QWidget& control);

// Lays `control` out as a settings row in `row`: the row title `label` at the leading end (none when it is empty)
// and the control at the trailing end at its own size, or, for a control that takes the row's width, in all the
// row leaves beside the title, the row then taking its own row's width too. Answers the title's label, null
// without one.
QLabel* layOutControlRow(QWidget& row, const QString& label, QWidget* control);
// The same with a title of any kind (a column of texts, say), or none when it is null; the row takes it.
void layOutControlRow(QWidget& row, QWidget* title, QWidget* control);

// The look of a switch in a form row: its title at the row's leading end, its box at the trailing end, the switch
// taking the row's width (FormSwitchStyle.h).
void styleAsFormSwitch(QCheckBox& toggle);
// A form's switch titled `label`, known by `name`, in the look above.
QCheckBox* makeFormSwitch(const char* name, const QString& label);

// The glass button look of the kit's menu buttons and pickers.
void styleAsGlassButton(QWidget& button);
// The glass look of a button that toggles a setting, filled in the accent colour with white text while it is on,
// so that on and off read apart at a glance.
void styleAsToggleButton(QWidget& button);

}  // namespace vell
