/*
 * Supplies one shared set of default appearance values, built on the first call and returned by
 * reference afterwards.
 */
#include "Vell/MenuBar/Appearance/MenuBarAppearancePartialConfiguration.h"

#include "Vell/MenuBar/Appearance/ConstantColors.h"

namespace vell {

const MenuBarAppearancePartialConfiguration& MenuBarAppearancePartialConfiguration::defaultConfiguration() {
    // The designators must keep the order in which the struct declares its members, or this does
    // not compile. Borders and background are off yet still carry widths and opacities, so
    // switching on just a border draws it 1 point wide, and a solid background is filled at alpha
    // 0.2.
    static const MenuBarAppearancePartialConfiguration configuration{
        .hasShadow = false,
        .borderOnMenuBar = false,
        .borderOnVellBar = false,
        .borderColor = constantBlackColor(),
        .borderWidth = 1.0,
        .tintKind = MenuBarTintKind::solid,
        .tintColor = constantBlackColor(),
        .tintGradient = ZelGradient::defaultGradient(),
        .tintOpacity = 0.2,
        .backgroundKind = MenuBarBackgroundKind::none,
        .backgroundColor = constantBlackColor(),
        .backgroundGradient = ZelGradient::defaultGradient(),
        .backgroundOpacity = 0.2,
        .backgroundHasShadow = false,
        .backgroundHasBorder = false,
        .backgroundBorderColor = constantBlackColor(),
        .backgroundBorderWidth = 1.0,
        .backgroundGlassStyle = MenuBarGlassStyle::regular,
        .tintGlassStyle = MenuBarGlassStyle::regular,
    };
    return configuration;
}

}  // namespace vell
