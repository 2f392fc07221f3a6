/*
 * Lays out a settings row and styles the controls that stand in it. The control's horizontal size
 * policy decides the layout: one that expands fills the row, any other is fixed at its own size
 * and a stretch takes up the rest. styleAsFormSwitch sets an expanding policy, so a switch styled
 * before layOutControlRow fills its row.
 */
#include "Vell/UI/ZelControlRow.h"

#include "Vell/UI/FormSwitchStyle.h"
#include "Vell/UI/LabelColors.h"

#include <QCheckBox>

#include <QHBoxLayout>
#include <QLabel>
#include <QWidget>

namespace vell {

// Expanding and MinimumExpanding carry this flag; Preferred and Fixed do not.
bool takesTheRowsWidth(const QWidget& control) {
    return (control.sizePolicy().horizontalPolicy() & QSizePolicy::ExpandFlag) != 0;
}

QLabel* layOutControlRow(QWidget& row, const QString& label, QWidget* control) {
    auto* layout = new QHBoxLayout(&row);
    layout->setContentsMargins(0, 0, 0, 0);
    const bool fills = takesTheRowsWidth(*control);
    QLabel* title = nullptr;
    if (!label.isEmpty()) {
        title = new QLabel(label, &row);
        title->setObjectName("rowTitle");
        layout->addWidget(title);
        if (!fills) layout->addStretch(1);
    }
    if (fills) {
        row.setSizePolicy(QSizePolicy::Expanding, row.sizePolicy().verticalPolicy());
        layout->addWidget(control, 1);
        return title;
    }
    control->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    layout->addWidget(control);
    // With a title the stretch stands between title and control; without one it follows the
    // control, which then sits at the leading end.
    if (!title) layout->addStretch(1);
    return title;
}

void styleAsFormSwitch(QCheckBox& toggle) {
    // QWidget::setStyle does not take ownership, so the one shared style can serve many switches.
    toggle.setStyle(&FormSwitchStyle::shared());
    toggle.setSizePolicy(QSizePolicy::Expanding, toggle.sizePolicy().verticalPolicy());
}

namespace {

constexpr char kGlassButtonStyle[] = "QPushButton { background-color: rgba(255, 255, 255, 180); border: 0.5px solid "
                                     "rgba(0, 0, 0, 40); border-radius: 6px; padding: 3px 10px; }";

}  // namespace

void styleAsGlassButton(QWidget& button) { button.setStyleSheet(kGlassButtonStyle); }

void styleAsToggleButton(QWidget& button) {
    // The checked rule is the more specific one, so it wins over the base look while the button is
    // checked.
    button.setStyleSheet(QString(kGlassButtonStyle) +
                         QStringLiteral(" QPushButton:checked { background-color: %1; border-color: %1; color: white; }")
                             .arg(labelColors::accent.name()));
}

}  // namespace vell
