#pragma once

#include "Platform/Graphics/CGColor.h"
#include "Vell/MenuBar/Appearance/MenuBarAppearanceConfigurationV2.h"
#include "Vell/Vocabulary/SystemAppearance.h"
#include "Vell/Vocabulary/ZelGradient.h"

namespace vell {

// The look the Zel bar draws with: its own appearance whole while that overrides the menu bar's, else the tint and
// border of the menu bar's partial configuration in force, the tint always at 0.2 (the bar sits on the sampled
// menu-bar colour, so a stronger tint would hide it), rounded when the menu bar's shape has a round end cap.
struct ResolvedVellBarAppearance {
    static constexpr double kMenuBarTintOpacity = 0.2;

    bool hasRoundedShape = false;
    MenuBarTintKind tintKind = MenuBarTintKind::noTint;
    CGColor tintColor;
    ZelGradient tintGradient;
    double tintOpacity = kMenuBarTintOpacity;
    bool hasBorder = false;
    CGColor borderColor;
    double borderWidth = 0;

    // `appearance` is the application's effective one, which picks the partial configuration of a dynamic one.
    static ResolvedVellBarAppearance of(const MenuBarAppearanceConfigurationV2& configuration,
                                        SystemAppearance appearance);

    bool operator==(const ResolvedVellBarAppearance&) const = default;
};

}  // namespace vell
