#pragma once

#include "Platform/Graphics/CGColor.h"
#include "Vell/MenuBar/Appearance/MenuBarAppearanceKinds.h"
#include "Vell/Vocabulary/ZelGradient.h"

namespace vell {

// The menu-bar appearance of one mode (light, dark or both). Widths in points; opacities are alphas the
// drawing applies to the tint or background colours.
struct MenuBarAppearancePartialConfiguration {
    bool hasShadow;
    bool borderOnMenuBar;
    bool borderOnVellBar;  // Drawn on the Zel bar while it takes its look from the menu bar.
    CGColor borderColor;
    double borderWidth;
    MenuBarTintKind tintKind;
    CGColor tintColor;
    ZelGradient tintGradient;
    double tintOpacity;
    MenuBarBackgroundKind backgroundKind;
    CGColor backgroundColor;
    ZelGradient backgroundGradient;
    double backgroundOpacity;
    bool backgroundHasShadow;
    bool backgroundHasBorder;
    CGColor backgroundBorderColor;
    double backgroundBorderWidth;
    MenuBarGlassStyle backgroundGlassStyle;
    MenuBarGlassStyle tintGlassStyle;

    // No border or shadow, a solid black tint at 0.2, no background; made once and shared.
    static const MenuBarAppearancePartialConfiguration& defaultConfiguration();

    bool operator==(const MenuBarAppearancePartialConfiguration&) const = default;
};

}  // namespace vell
