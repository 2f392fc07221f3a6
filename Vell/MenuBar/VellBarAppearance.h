#pragma once

#include "Platform/Graphics/CGColor.h"
#include "Vell/MenuBar/MenuBarAppearanceKinds.h"
#include "Vell/UI/ZelGradient.h"

namespace vell {

// The Zel bar's own look, used instead of the menu bar's while `overridesMenuBar` is set.
struct VellBarAppearance {
    bool overridesMenuBar;
    bool hasRoundedShape;
    MenuBarTintKind tintKind;
    CGColor tintColor;
    ZelGradient tintGradient;
    double tintOpacity;
    bool hasBorder;
    CGColor borderColor;
    double borderWidth;

    // No override, square corners, a solid black tint at 0.2, no border; made once and shared.
    static const VellBarAppearance& defaultAppearance();

    bool operator==(const VellBarAppearance&) const = default;
};

}  // namespace vell
