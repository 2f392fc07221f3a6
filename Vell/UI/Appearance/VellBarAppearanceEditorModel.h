#pragma once

#include "Vell/Foundation/MemberBinding.h"
#include "Vell/MenuBar/Appearance/MenuBarAppearanceConfigurationV2.h"

#include <string>
#include <utility>
#include <vector>

namespace vell {

class Host;

// The Zel bar's own look: the override toggle and, while it is on, rounded corners, a tint of none, solid or
// gradient (its colour or gradient beside it), the opacity unless there is no tint, and the border with its colour
// and width while it is on. Turning the override on gives the bar a fresh copy of the look it shows now, from the
// mode in force at that moment; turning it off changes only the flag, so the bar's values wait unused and are
// replaced by the next copy. Each change is one write of the whole configuration. Main thread only.
class VellBarAppearanceEditorModel {
public:
    static constexpr char kOverrideTitle[] = "Use a separate appearance";
    static constexpr char kOverrideDescription[] = "Style the %@ Bar on its own instead of matching the menu bar.";

    VellBarAppearanceEditorModel(ViewBinding<MenuBarAppearanceConfigurationV2> configuration, Host& host);

    static const std::vector<std::pair<std::string, MenuBarTintKind>>& tintChoices();

    ViewBinding<bool> overridesMenuBar() const;
    bool showsOwnLook() const { return current().overridesMenuBar; }
    bool showsColorWell() const { return current().tintKind == MenuBarTintKind::solid; }
    bool showsGradientPicker() const { return current().tintKind == MenuBarTintKind::gradient; }
    bool showsOpacity() const { return current().tintKind != MenuBarTintKind::noTint; }
    bool showsBorderDetails() const { return current().hasBorder; }

    template <class Field>
    ViewBinding<Field> field(Field VellBarAppearance::* member) const {
        return memberBinding(memberBinding(configuration_, &MenuBarAppearanceConfigurationV2::vellBarAppearance),
                             member);
    }
    VellBarAppearance current() const { return configuration_.get().vellBarAppearance; }

private:
    ViewBinding<MenuBarAppearanceConfigurationV2> configuration_;
    Host& host_;
};

}  // namespace vell
