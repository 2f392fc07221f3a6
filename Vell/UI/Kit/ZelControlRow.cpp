/*
 * Lays out form rows of an optional title and one control, and gives switches and buttons the
 * form's look. The control's horizontal size policy decides the layout: one that asks to expand
 * takes the row's spare width, and any other is fixed at its own size while the title, or an empty
 * stretch, takes the rest. A switch must therefore be styled before it is laid out.
 */
#include "Vell/UI/Kit/ZelControlRow.h"

#include "Vell/UI/Kit/AppearanceStyleSheet.h"
#include "Vell/UI/Kit/FormSwitchStyle.h"
#include "Vell/UI/Kit/LabelColors.h"
#include "Vell/UI/Kit/LabelColour.h"
#include "Vell/UI/Kit/SharedFonts.h"
#include "Vell/UI/Kit/ZelMetrics.h"

#include <QCheckBox>

#include <QHBoxLayout>
#include <QLabel>
#include <QWidget>

namespace vell {

bool takesTheRowsWidth(const QWidget& control) {
    // The flag is set in Expanding and MinimumExpanding; Preferred can grow but does not ask to,
    // so such a control is not counted.
    return (control.sizePolicy().horizontalPolicy() & QSizePolicy::ExpandFlag) != 0;
}

QLabel* layOutControlRow(QWidget& row, const QString& label, QWidget* control) {
    QLabel* title = nullptr;
    // An empty label makes no widget, so the row is laid out without a title and the caller gets
    // null.
    if (!label.isEmpty()) {
        title = new QLabel(label, &row);
        title->setObjectName("rowTitle");
    }
    layOutControlRow(row, static_cast<QWidget*>(title), control);
    return title;
}

void layOutControlRow(QWidget& row, QWidget* title, QWidget* control) {
    auto* layout = new QHBoxLayout(&row);
    layout->setContentsMargins(0, 0, 0, 0);
    const bool fills = takesTheRowsWidth(*control);
    // A title beside a control of its own size takes all the row leaves it, so that a wrapping one wraps at the box.
    if (title) layout->addWidget(title, fills ? 0 : 1);
    if (fills) {
        row.setSizePolicy(QSizePolicy::Expanding, row.sizePolicy().verticalPolicy());
        layout->addWidget(control, 1);
        return;
    }
    control->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    layout->addWidget(control);
    // With no title to take the spare width, the stretch after the control does, which leaves the
    // control at the leading end.
    if (!title) layout->addStretch(1);
}

void styleAsFormSwitch(QCheckBox& toggle) {
    toggle.setStyle(&FormSwitchStyle::shared());
    // The expanding policy is what takesTheRowsWidth looks for, so the switch fills its row
    // instead of being fixed at its own size.
    toggle.setSizePolicy(QSizePolicy::Expanding, toggle.sizePolicy().verticalPolicy());
}

QCheckBox* makeFormSwitch(const char* name, const QString& label) {
    auto* toggle = new QCheckBox(label);
    toggle->setObjectName(name);
    styleAsFormSwitch(*toggle);
    return toggle;
}

namespace {

QString glassButtonStyle(bool dark) {
    // The first arg fills %1 and %2 together; each later one takes the lowest marker left, %3 and
    // then %4, so their order matters.
    return QString("QPushButton { background-color: %1; border: 0.5px solid %2; border-radius: 6px; padding: %3px %4px; }")
        .arg(styleSheetColour(labelColors::inAppearance(labelColors::controlGlass, dark)),
             styleSheetColour(labelColors::inAppearance(labelColors::controlEdge, dark)))
        .arg(zelMetrics::kCapsuleButtonVerticalPadding)
        .arg(zelMetrics::kCapsuleButtonHorizontalPadding);
}

QString toggleButtonStyle(bool dark) {
    // The arg call applies to this literal alone and fills both of its %1 markers; the glass sheet
    // is already complete.
    return glassButtonStyle(dark) +
           QStringLiteral(" QPushButton:checked { background-color: %1; border-color: %1; color: white; }")
               .arg(labelColors::inAppearance(labelColors::accent, dark).name());
}

// A style sheet stops the form's font from reaching the button, which is given the form's body font again.
void applyButtonSheet(QWidget& button, QString (*sheet)(bool dark)) {
    followAppearanceInStyleSheet(button, sheet);
    button.setFont(sharedFonts::body());
}

}  // namespace

void styleAsGlassButton(QWidget& button) { applyButtonSheet(button, glassButtonStyle); }

void styleAsToggleButton(QWidget& button) { applyButtonSheet(button, toggleButtonStyle); }

}  // namespace vell
