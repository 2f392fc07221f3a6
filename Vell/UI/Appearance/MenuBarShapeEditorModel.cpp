/*
 * Turns the tint kind, the shape kind and the border flags into yes-or-no answers about which rows
 * an editor shows or enables. The answers come from two sources: `current()` copies the mode out
 * of the binding, and `surroundings_` is called for the facts outside the mode. No answer is kept
 * between calls, so after a write the view has to ask again for its rows to follow.
 */
#include "Vell/UI/Appearance/MenuBarShapeEditorModel.h"

#include "Vell/Foundation/BundleProperties.h"

namespace vell {

MenuBarShapeEditorSurroundings MenuBarShapeEditorSurroundings::of(
    const MenuBarAppearanceConfigurationV2& configuration) {
    return {configuration.shapeKind, configuration.vellBarAppearance.overridesMenuBar};
}

MenuBarShapeEditorModel::MenuBarShapeEditorModel(ViewBinding<Partial> configuration,
                                                 std::function<MenuBarShapeEditorSurroundings()> surroundings)
    : configuration_(std::move(configuration)), surroundings_(std::move(surroundings)) {}

const std::vector<std::pair<std::string, MenuBarTintKind>>& MenuBarShapeEditorModel::tintChoices() {
    static const std::vector<std::pair<std::string, MenuBarTintKind>> choices{
        {"None", MenuBarTintKind::noTint},        {"Solid", MenuBarTintKind::solid},
        {"Gradient", MenuBarTintKind::gradient},  {"Glass", MenuBarTintKind::glass},
        {"Adaptive", MenuBarTintKind::adaptive},  {"Adaptive Gradient", MenuBarTintKind::adaptiveGradient},
    };
    return choices;
}

std::string MenuBarShapeEditorModel::modeTitle(SystemAppearance appearance) {
    return appearance == SystemAppearance::light ? "Light Appearance" : "Dark Appearance";
}

const std::string& MenuBarShapeEditorModel::vellBarName() {
    static const std::string name = displayName() + " Bar";
    return name;
}

bool MenuBarShapeEditorModel::showsColorWell() const { return current().tintKind == MenuBarTintKind::solid; }

bool MenuBarShapeEditorModel::showsGradientPicker() const { return current().tintKind == MenuBarTintKind::gradient; }

bool MenuBarShapeEditorModel::showsGlassStyle() const { return current().tintKind == MenuBarTintKind::glass; }

// True for solid, gradient, adaptive and adaptiveGradient. The two adaptive kinds therefore show
// the opacity with neither a colour well nor a gradient picker.
bool MenuBarShapeEditorModel::showsOpacity() const {
    const MenuBarTintKind kind = current().tintKind;
    return kind != MenuBarTintKind::glass && kind != MenuBarTintKind::noTint;
}

bool MenuBarShapeEditorModel::isMenuBarBorderEnabled() const {
    // `surroundings_` must hold a callable: an empty std::function throws std::bad_function_call
    // here and in `isVellBarBorderEnabled`.
    return surroundings_().shapeKind != MenuBarShapeKind::noShape;
}

bool MenuBarShapeEditorModel::isVellBarBorderEnabled() const { return !surroundings_().isVellBarOverridden; }

bool MenuBarShapeEditorModel::showsBorderDetails() const {
    const Partial mode = current();
    return mode.borderOnMenuBar || mode.borderOnVellBar;
}

}  // namespace vell
