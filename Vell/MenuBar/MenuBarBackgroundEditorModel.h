#pragma once

#include "Vell/MenuBar/ApplicationAppearanceWatch.h"
#include "Vell/MenuBar/MenuBarAppearanceConfigurationV2.h"
#include "Vell/UI/MemberBinding.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vell {

// The rows of the background editor of one mode: the style (a kind with, beside it, the colour without opacity
// for a solid background or the gradient without opacity for a gradient one), the opacity for the kinds drawn in
// colour, the glass style for glass, the shadow, and the border with its colour and width while it is on. Each
// rule reads the binding's current value, so a change of kind or border adds or removes rows at once; a hidden
// row's field keeps its value. Main thread only.
class MenuBarBackgroundEditorModel {
public:
    using Partial = MenuBarAppearancePartialConfiguration;

    static constexpr char kHeader[] = "Background";
    static constexpr double kOpacityStep = 0.05;

    MenuBarBackgroundEditorModel(ViewBinding<Partial> configuration, bool showTitle);

    static const std::vector<std::pair<std::string, MenuBarBackgroundKind>>& kindChoices();
    static const std::vector<std::pair<std::string, MenuBarGlassStyle>>& glassStyleChoices();
    static const std::vector<std::pair<std::string, double>>& borderWidthChoices();
    // The opacity as a percentage without fraction digits in the person's locale (0.2 shows as "20%").
    static std::string opacityText(double opacity);

    // "Background" with `showTitle`, else none.
    std::optional<std::string> header() const;
    bool showsColorWell() const;
    bool showsGradientPicker() const;
    bool showsOpacity() const;
    bool showsGlassStyle() const;
    bool showsBorderDetails() const;

    template <class Field>
    ViewBinding<Field> field(Field Partial::* member) const {
        return memberBinding(configuration_, member);
    }
    Partial current() const { return configuration_.get(); }

private:
    ViewBinding<Partial> configuration_;
    const bool showTitle_;
};

// The titled background editor of the light or the dark mode of a whole configuration: its title, the preview
// button only while the system shows the other mode (following each switch), and the mode it binds. Main thread
// only.
class MenuBarLabeledBackgroundEditorModel {
public:
    MenuBarLabeledBackgroundEditorModel(ViewBinding<MenuBarAppearanceConfigurationV2> configuration,
                                        SystemAppearance appearance, Host& host);

    SystemAppearance appearance() const { return appearance_; }
    std::string title() const;
    bool showsPreviewButton() const { return watch_.current.get() != appearance_; }
    // Each switch of the system between light and dark; read showsPreviewButton then.
    Publisher<SystemAppearance> appearanceSwitches() const { return watch_.current.publisher(); }
    ViewBinding<MenuBarAppearancePartialConfiguration> mode() const;

private:
    ViewBinding<MenuBarAppearanceConfigurationV2> configuration_;
    const SystemAppearance appearance_;
    ApplicationAppearanceWatch watch_;
};

}  // namespace vell
