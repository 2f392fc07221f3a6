/*
 * Decides which rows the background editor shows and which choices and texts they offer. The rules
 * hold no state of their own: each reads the bound configuration when asked, so the editor has to
 * ask again after a write. The labelled model narrows a whole configuration to one mode and
 * compares that mode with the system's appearance.
 */
#include "Vell/MenuBar/MenuBarBackgroundEditorModel.h"

#include <QLocale>

namespace vell {

MenuBarBackgroundEditorModel::MenuBarBackgroundEditorModel(ViewBinding<Partial> configuration, bool showTitle)
    : configuration_(std::move(configuration)), showTitle_(showTitle) {}

// Built once on the first call and kept for the life of the program, so the returned reference
// stays valid.
const std::vector<std::pair<std::string, MenuBarBackgroundKind>>& MenuBarBackgroundEditorModel::kindChoices() {
    static const std::vector<std::pair<std::string, MenuBarBackgroundKind>> choices{
        {"None", MenuBarBackgroundKind::none},         {"Solid", MenuBarBackgroundKind::solid},
        {"Gradient", MenuBarBackgroundKind::gradient}, {"Glass", MenuBarBackgroundKind::glass},
        {"Adaptive", MenuBarBackgroundKind::adaptive},
    };
    return choices;
}

const std::vector<std::pair<std::string, MenuBarGlassStyle>>& MenuBarBackgroundEditorModel::glassStyleChoices() {
    static const std::vector<std::pair<std::string, MenuBarGlassStyle>> choices{
        {"Regular", MenuBarGlassStyle::regular}, {"Clear", MenuBarGlassStyle::clear}};
    return choices;
}

const std::vector<std::pair<std::string, double>>& MenuBarBackgroundEditorModel::borderWidthChoices() {
    static const std::vector<std::pair<std::string, double>> choices{{"1", 1.0}, {"2", 2.0}, {"3", 3.0}};
    return choices;
}

// Scales before rounding to whole digits: 0.256 becomes 25.6 and shows as 26 with the locale's
// percent sign. The locale is made on each call, so a changed default applies to the next text.
std::string MenuBarBackgroundEditorModel::opacityText(double opacity) {
    const QLocale locale;
    return (locale.toString(opacity * 100, 'f', 0) + locale.percent()).toStdString();
}

std::optional<std::string> MenuBarBackgroundEditorModel::header() const {
    if (!showTitle_) return std::nullopt;
    return kHeader;
}

bool MenuBarBackgroundEditorModel::showsColorWell() const {
    return current().backgroundKind == MenuBarBackgroundKind::solid;
}

bool MenuBarBackgroundEditorModel::showsGradientPicker() const {
    return current().backgroundKind == MenuBarBackgroundKind::gradient;
}

// Adaptive has an opacity though it shows neither the colour well nor the gradient picker; none
// and glass have no opacity row. A new kind stays without one until it is added here.
bool MenuBarBackgroundEditorModel::showsOpacity() const {
    const MenuBarBackgroundKind kind = current().backgroundKind;
    return kind == MenuBarBackgroundKind::solid || kind == MenuBarBackgroundKind::gradient ||
           kind == MenuBarBackgroundKind::adaptive;
}

bool MenuBarBackgroundEditorModel::showsGlassStyle() const {
    return current().backgroundKind == MenuBarBackgroundKind::glass;
}

// Depends on the border flag alone, whatever the background kind, so even the kind none can have a
// border.
bool MenuBarBackgroundEditorModel::showsBorderDetails() const { return current().backgroundHasBorder; }

MenuBarLabeledBackgroundEditorModel::MenuBarLabeledBackgroundEditorModel(
    ViewBinding<MenuBarAppearanceConfigurationV2> configuration, SystemAppearance appearance, Host& host)
    : configuration_(std::move(configuration)), appearance_(appearance), watch_(host) {}

std::string MenuBarLabeledBackgroundEditorModel::title() const {
    return appearance_ == SystemAppearance::light ? "Background - Light Appearance" : "Background - Dark Appearance";
}

// The mode is picked by appearance_, which is fixed at construction, so a system switch changes
// the preview button's condition but not which configuration is edited.
ViewBinding<MenuBarAppearancePartialConfiguration> MenuBarLabeledBackgroundEditorModel::mode() const {
    return memberBinding(configuration_, appearance_ == SystemAppearance::light
                                             ? &MenuBarAppearanceConfigurationV2::lightModeConfiguration
                                             : &MenuBarAppearanceConfigurationV2::darkModeConfiguration);
}

}  // namespace vell
