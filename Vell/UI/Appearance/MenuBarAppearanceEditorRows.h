#pragma once

#include "Platform/Graphics/CGColor.h"
#include "Vell/Foundation/ViewBinding.h"
#include "Vell/MenuBar/Appearance/MenuBarAppearanceKinds.h"

#include <QString>

#include <functional>
#include <string>
#include <utility>
#include <vector>

class QCheckBox;
class QWidget;

namespace vell {

class ColorWell;
class ZelGradientPicker;
class ZelGradientPickerModel;
class ZelPicker;
class ZelSlider;
class ZelSliderModel;
struct MenuBarAppearanceEditorContext;

// The rows the appearance editors share, each built from the settings kit. Main thread only.

// The opacity as a percentage without fraction digits in the person's locale as it is now (0.2 shows as "20%").
std::string opacityPercentText(double opacity);
const std::vector<std::pair<std::string, MenuBarGlassStyle>>& glassStyleChoices();
// The widths 1, 2 and 3 points, titled with their numbers.
const std::vector<std::pair<std::string, double>>& borderWidthChoices();

// `binding` with each write followed by `after` (the editor showing the change).
template <class Value>
ViewBinding<Value> followedBy(ViewBinding<Value> binding, std::function<void()> after) {
    return {std::move(binding.get), [set = std::move(binding.set), after = std::move(after)](Value value) {
                set(std::move(value));
                after();
            }};
}

// A row titled `label` (looked up in the catalogue) at its leading end, `control` at its trailing end.
QWidget* makeLabeledRow(const char* name, const char* label, QWidget* control);
QCheckBox* makeToggle(const char* name, const char* label, ViewBinding<bool> value);
// Shows `value` without writing it back.
void showToggle(QCheckBox& toggle, bool value);

// A style or tint row: its kind picker and, beside it, the colour well without opacity and the gradient picker
// without opacity, which the editor shows by the kind; 24 points high.
struct AppearanceStyleRow {
    QWidget* row;
    ColorWell* colorWell;
    ZelGradientPicker* gradientPicker;

    // Shows the colour well or the gradient picker, as the kind asks; a hidden well lets go of the colour panel.
    void show(bool showsColorWell, bool showsGradientPicker) const;
};
AppearanceStyleRow makeStyleRow(const char* name, const char* label, ZelPicker* kind, ViewBinding<CGColor> color,
                                const QString& colorTitle, ZelGradientPickerModel& gradient,
                                const QString& gradientTitle, const MenuBarAppearanceEditorContext& context);

// The "Tint" row: the tint kind's picker with the solid tint's colour well and the gradient tint's picker beside
// it, titled with their kinds for accessibility.
AppearanceStyleRow makeTintRow(ZelPicker* kind, ViewBinding<CGColor> color, ZelGradientPickerModel& gradient,
                               const MenuBarAppearanceEditorContext& context);

// The "Opacity" row: a slider from 0 to 1 in steps of 0.05 whose label is its percentage.
struct AppearanceOpacityRow {
    QWidget* row;
    ZelSlider* slider;

    // Shows the model's value as its label.
    void showValue() const;
};
AppearanceOpacityRow makeOpacityRow(ZelSliderModel& model, const MenuBarAppearanceEditorContext& context);
constexpr double kAppearanceOpacityStep = 0.05;

// The "Effect" row: the glass style's picker, its label "Glass Style" for accessibility only.
QWidget* makeGlassStyleRow(ViewBinding<MenuBarGlassStyle> style);

// The "Border Color" row, a colour well with opacity, and the "Border Width" row, shown while a border is on; a
// hidden well lets go of the colour panel.
struct AppearanceBorderRows {
    ColorWell* colorWell;
    QWidget* colorRow;
    QWidget* widthRow;

    void show(bool shown) const;
};
AppearanceBorderRows makeBorderRows(ViewBinding<CGColor> color, ViewBinding<double> width,
                                    const MenuBarAppearanceEditorContext& context);

}  // namespace vell
