#pragma once

#include "Vell/Foundation/MemberBinding.h"
#include "Vell/MenuBar/Appearance/MenuBarAppearanceConfigurationV2.h"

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

    MenuBarBackgroundEditorModel(ViewBinding<Partial> configuration, bool showTitle);

    static const std::vector<std::pair<std::string, MenuBarBackgroundKind>>& kindChoices();
    // "Background - Light Appearance" or "Background - Dark Appearance".
    static std::string modeTitle(SystemAppearance appearance);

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

}  // namespace vell
