/*
 * Chooses between the bar's own appearance, taken over whole, and one derived from the menu bar's
 * configuration, without mixing the two.
 */
#include "Vell/MenuBar/Appearance/ResolvedVellBarAppearance.h"

namespace vell {

ResolvedVellBarAppearance ResolvedVellBarAppearance::of(const MenuBarAppearanceConfigurationV2& configuration,
                                                        SystemAppearance appearance) {
    const VellBarAppearance& bar = configuration.vellBarAppearance;
    if (bar.overridesMenuBar) {
        // Both results are filled by position, so their order must follow the field order of
        // ResolvedVellBarAppearance; the two neighbouring colours and flags make a slip easy to
        // miss.
        return {bar.hasRoundedShape, bar.tintKind,  bar.tintColor,   bar.tintGradient,
                bar.tintOpacity,     bar.hasBorder, bar.borderColor, bar.borderWidth};
    }
    const MenuBarAppearancePartialConfiguration& partial = configuration.currentPartialConfiguration(appearance);
    return {configuration.hasRoundedShape(), partial.tintKind,        partial.tintColor,   partial.tintGradient,
            kMenuBarTintOpacity,             partial.borderOnVellBar, partial.borderColor, partial.borderWidth};
}

}  // namespace vell
