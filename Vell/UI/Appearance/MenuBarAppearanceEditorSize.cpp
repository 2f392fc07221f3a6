/*
 * Works out the popover's content height from constants, without measuring widgets. A base for a
 * static or a dynamic configuration and a fixed part always count; a shape, a tint and a
 * background add their own amounts.
 */
#include "Vell/UI/Appearance/MenuBarAppearanceEditorSize.h"

#include "Vell/MenuBar/Appearance/MenuBarAppearanceConfigurationV2.h"

namespace vell {

namespace {

constexpr double kWidth = 525;
constexpr double kHeightWithoutState = 745;
constexpr double kStaticBase = 555;
constexpr double kDynamicBase = 755;
constexpr double kShape = 105;
constexpr double kFixed = 32;
constexpr double kStaticShapeTint = 80;
constexpr double kBackground = 45;
constexpr double kBackgroundWithBorder = 125;

}  // namespace

Size menuBarAppearanceEditorContentSize(const MenuBarAppearanceConfigurationV2* inForce, SystemAppearance appearance) {
    if (!inForce) return {kWidth, kHeightWithoutState};
    const bool hasShape = inForce->shapeKind != MenuBarShapeKind::noShape;
    double height = (inForce->isDynamic ? kDynamicBase : kStaticBase) + (hasShape ? kShape : 0) + kFixed;
    // Left out for a dynamic configuration. Static with a shape, a tint and no background gives
    // 555 + 105 + 32 + 80 = 772.
    if (hasShape && !inForce->isDynamic && inForce->staticConfiguration.tintKind != MenuBarTintKind::noTint) {
        height += kStaticShapeTint;
    }
    const MenuBarAppearancePartialConfiguration& mode = inForce->currentPartialConfiguration(appearance);
    if (mode.backgroundKind != MenuBarBackgroundKind::none) {
        // The bordered amount replaces the plain one: dynamic with a shape and a bordered
        // background gives 755 + 105 + 32 + 125 = 1017.
        height += mode.backgroundHasBorder ? kBackgroundWithBorder : kBackground;
    }
    return {kWidth, height};
}

}  // namespace vell
