/*
 * Builds the labelled rows of the appearance form and brings them up to date in place. The make
 * functions create each control once and hand back the row with pointers to the parts that change
 * later. The caller then uses the `show` functions to choose which parts are visible, so a switch
 * of kind needs no new widgets. Values are read and written through the bindings and models passed
 * in, and the rows keep no copy of the configuration.
 */
#include "Vell/UI/Appearance/MenuBarAppearanceEditorRows.h"

#include "Platform/AppKit/ColorWell.h"
#include "Platform/Concurrency/MainActor.h"
#include "Vell/UI/Appearance/MenuBarAppearanceEditorKit.h"
#include "Vell/UI/Kit/LocalizedText.h"
#include "Vell/UI/Kit/ZelControlRow.h"
#include "Vell/UI/Kit/ZelGradientPicker.h"
#include "Vell/UI/Kit/ZelSlider.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLocale>
#include <QSignalBlocker>

namespace vell {

namespace {

constexpr int kStyleRowHeight = 24;

}  // namespace

std::string opacityPercentText(double opacity) {
    const QLocale locale;
    return (locale.toString(opacity * 100, 'f', 0) + locale.percent()).toStdString();
}

// The titles are translation keys: the picker maker localizes them, so they stay untranslated
// here.
const std::vector<std::pair<std::string, MenuBarGlassStyle>>& glassStyleChoices() {
    static const std::vector<std::pair<std::string, MenuBarGlassStyle>> choices{
        {"Regular", MenuBarGlassStyle::regular}, {"Clear", MenuBarGlassStyle::clear}};
    return choices;
}

const std::vector<std::pair<std::string, double>>& borderWidthChoices() {
    static const std::vector<std::pair<std::string, double>> choices{{"1", 1.0}, {"2", 2.0}, {"3", 3.0}};
    return choices;
}

// The row is made without a parent, so whoever receives it must place it in a layout or delete it.
QWidget* makeLabeledRow(const char* name, const char* label, QWidget* control) {
    auto* row = new QWidget;
    row->setObjectName(name);
    layOutControlRow(*row, localizedText(label), control);
    return row;
}

// The initial state is set before the signal is connected, so building the switch does not write
// the value back. The switch is also the connection's context, so the setter goes when it does.
QCheckBox* makeToggle(const char* name, const char* label, ViewBinding<bool> value) {
    QCheckBox* toggle = makeFormSwitch(name, localizedText(label));
    toggle->setChecked(value.get());
    QObject::connect(toggle, &QCheckBox::toggled, toggle, [set = std::move(value.set)](bool on) { set(on); });
    return toggle;
}

// Signals are blocked while the value is shown. Otherwise `toggled` would run the setter from
// `makeToggle` and turn a refresh into an edit.
void showToggle(QCheckBox& toggle, bool value) {
    const QSignalBlocker quiet(&toggle);
    toggle.setChecked(value);
}

// Puts the kind picker, the colour well and the gradient picker on one line of fixed height, so
// the row stays equally tall whichever of them is shown. Both editors are created here whatever
// the kind; `AppearanceStyleRow::show` hides those that do not apply. The two titles are given as
// accessible names, as neither editor has a label beside it.
AppearanceStyleRow makeStyleRow(const char* name, const char* label, ZelPicker* kind, ViewBinding<CGColor> color,
                                const QString& colorTitle, ZelGradientPickerModel& gradient,
                                const QString& gradientTitle, const MenuBarAppearanceEditorContext& context) {
    auto* controls = new QWidget;
    controls->setFixedHeight(kStyleRowHeight);
    auto* line = new QHBoxLayout(controls);
    line->setContentsMargins(0, 0, 0, 0);
    line->addWidget(kind, 0, Qt::AlignVCenter);
    auto* well = new ColorWell(context.panel, false, std::move(color.get), std::move(color.set));
    well->setAccessibleName(colorTitle);
    line->addWidget(well, 0, Qt::AlignVCenter);
    auto* gradientPicker = new ZelGradientPicker(gradient, false, context.events, context.panel, QString());
    gradientPicker->setAccessibleName(gradientTitle);
    line->addWidget(gradientPicker, 0, Qt::AlignVCenter);
    return {makeLabeledRow(name, label, controls), well, gradientPicker};
}

AppearanceStyleRow makeTintRow(ZelPicker* kind, ViewBinding<CGColor> color, ZelGradientPickerModel& gradient,
                               const MenuBarAppearanceEditorContext& context) {
    kind->setObjectName("tintKindPicker");
    const AppearanceStyleRow tint = makeStyleRow("tintRow", "Tint", kind, std::move(color), localizedText("Solid"),
                                                 gradient, localizedText("Gradient"), context);
    tint.colorWell->setObjectName("tintColorWell");
    tint.gradientPicker->setObjectName("tintGradientPicker");
    return tint;
}

// A well being hidden is also deactivated, so it does not remain the active one while out of
// sight. The repaint is asked for because the well gets its colour through a getter and is not
// handed the new value.
void AppearanceStyleRow::show(bool showsColorWell, bool showsGradientPicker) const {
    requireMainActor();
    colorWell->setVisible(showsColorWell);
    if (!showsColorWell) colorWell->deactivate();
    colorWell->update();
    gradientPicker->setVisible(showsGradientPicker);
}

// The percent text is set from the model's value here, so this must be called after each change of
// the model for label and slider to agree.
void AppearanceOpacityRow::showValue() const {
    requireMainActor();
    slider->valueLabel()->setText(QString::fromStdString(opacityPercentText(slider->model().value())));
    slider->update();
}

AppearanceOpacityRow makeOpacityRow(ZelSliderModel& model, const MenuBarAppearanceEditorContext& context) {
    auto* slider = new ZelSlider(model, {}, context.host);
    slider->setObjectName("opacitySlider");
    const AppearanceOpacityRow row{makeLabeledRow("opacityRow", "Opacity", slider), slider};
    // Fills in the label at once, so the row does not wait for a first change to show its
    // percentage.
    row.showValue();
    return row;
}

// The picker's own label is hidden, since the row already shows "Effect"; "Glass Style" remains as
// its name for accessibility.
QWidget* makeGlassStyleRow(ViewBinding<MenuBarGlassStyle> style) {
    ZelPicker* picker = makeAppearancePicker("Glass Style", std::move(style), glassStyleChoices(), true);
    picker->setObjectName("glassStylePicker");
    return makeLabeledRow("effectRow", "Effect", picker);
}

// Colour and width appear and disappear together. The well sits inside the colour row, so it is
// hidden with it but has to be deactivated separately.
void AppearanceBorderRows::show(bool shown) const {
    requireMainActor();
    colorRow->setVisible(shown);
    widthRow->setVisible(shown);
    if (!shown) colorWell->deactivate();
    colorWell->update();
}

// The well is returned beside the two rows because `show` must reach it directly; the width picker
// needs no such pointer and is reached only through its row.
AppearanceBorderRows makeBorderRows(ViewBinding<CGColor> color, ViewBinding<double> width,
                                    const MenuBarAppearanceEditorContext& context) {
    auto* well = new ColorWell(context.panel, true, std::move(color.get), std::move(color.set));
    well->setObjectName("borderColorWell");
    ZelPicker* picker = makeAppearancePicker("Border Width", std::move(width), borderWidthChoices(), true);
    picker->setObjectName("borderWidthPicker");
    return {well, makeLabeledRow("borderColorRow", "Border Color", well),
            makeLabeledRow("borderWidthRow", "Border Width", picker)};
}

}  // namespace vell
