#pragma once

#include "Vell/Foundation/MemberBinding.h"
#include "Vell/MenuBar/Appearance/MenuBarAppearanceConfigurationV2.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace vell {

// What of the whole configuration the tint editor of one mode needs besides the mode: without a shape the border
// on the menu bar does not apply, and while the Zel bar has its own look the mode's border on the bar does not.
struct MenuBarShapeEditorSurroundings {
    MenuBarShapeKind shapeKind;
    bool isVellBarOverridden;

    static MenuBarShapeEditorSurroundings of(const MenuBarAppearanceConfigurationV2& configuration);
};

// The rows of the tint editor of one mode: the tint (a kind with, beside it, the colour without opacity for a solid
// tint or the gradient without opacity for a gradient one), the glass style for glass or else the opacity unless
// there is no tint, the shadow, the border on the menu bar and on the Zel bar (each box disabled where its border
// does not apply, still showing its value), and the border's colour and width while either box is ticked. Each
// rule reads the binding and the surroundings as they are now; a hidden row's field keeps its value. Main thread
// only.
class MenuBarShapeEditorModel {
public:
    using Partial = MenuBarAppearancePartialConfiguration;

    MenuBarShapeEditorModel(ViewBinding<Partial> configuration,
                            std::function<MenuBarShapeEditorSurroundings()> surroundings);

    static const std::vector<std::pair<std::string, MenuBarTintKind>>& tintChoices();
    // "Light Appearance" or "Dark Appearance".
    static std::string modeTitle(SystemAppearance appearance);
    // The application's display name and " Bar", read once per process.
    static const std::string& vellBarName();

    bool showsColorWell() const;
    bool showsGradientPicker() const;
    bool showsGlassStyle() const;
    bool showsOpacity() const;
    bool isMenuBarBorderEnabled() const;
    bool isVellBarBorderEnabled() const;
    bool showsBorderDetails() const;

    template <class Field>
    ViewBinding<Field> field(Field Partial::* member) const {
        return memberBinding(configuration_, member);
    }
    Partial current() const { return configuration_.get(); }

private:
    ViewBinding<Partial> configuration_;
    std::function<MenuBarShapeEditorSurroundings()> surroundings_;
};

}  // namespace vell
