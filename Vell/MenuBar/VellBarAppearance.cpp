/*
 * Supplies the default look as one constant object, built on the first call.
 */
#include "Vell/MenuBar/VellBarAppearance.h"

#include "Vell/MenuBar/ConstantColors.h"

namespace vell {

const VellBarAppearance& VellBarAppearance::defaultAppearance() {
    // Designated initialisers must follow the declaration order of the fields. The gradient is
    // filled in although the tint kind is solid.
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

}  // namespace vell
