/*
 * Supplies the two starting points for the bar's own appearance: a fixed default that does not
 * override, and a copy of the look now resolved that does.
 */
#include "Vell/MenuBar/Appearance/VellBarAppearance.h"

#include "Vell/MenuBar/Appearance/ConstantColors.h"
#include "Vell/MenuBar/Appearance/ResolvedVellBarAppearance.h"

namespace vell {

const VellBarAppearance& VellBarAppearance::defaultAppearance() {
    // Built on the first call and shared by reference from then on.
    static const VellBarAppearance appearance{
        .overridesMenuBar = false,
        .hasRoundedShape = false,
        .tintKind = MenuBarTintKind::solid,
        .tintColor = constantBlackColor(),
        .tintGradient = ZelGradient::defaultGradient(),
        .tintOpacity = 0.2,
        .hasBorder = false,
        .borderColor = constantBlackColor(),
        .borderWidth = 1.0,
    };
    return appearance;
}

VellBarAppearance VellBarAppearance::fromResolved(const ResolvedVellBarAppearance& resolved) {
    // Decides the kind alone; the colour, gradient and opacity below are copied whatever it says.
    // A resolved adaptive tint thus becomes noTint with its opacity intact.
    const bool barTint = resolved.tintKind == MenuBarTintKind::solid || resolved.tintKind == MenuBarTintKind::gradient;
    return {
        .overridesMenuBar = true,
        .hasRoundedShape = resolved.hasRoundedShape,
        .tintKind = barTint ? resolved.tintKind : MenuBarTintKind::noTint,
        .tintColor = resolved.tintColor,
        .tintGradient = resolved.tintGradient,
        .tintOpacity = resolved.tintOpacity,
        .hasBorder = resolved.hasBorder,
        .borderColor = resolved.borderColor,
        .borderWidth = resolved.borderWidth,
    };
}

}  // namespace vell
