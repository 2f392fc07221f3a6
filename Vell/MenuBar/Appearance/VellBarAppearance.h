#pragma once

#include "Platform/Graphics/CGColor.h"
#include "Vell/MenuBar/Appearance/MenuBarAppearanceKinds.h"
#include "Vell/Vocabulary/ZelGradient.h"

namespace vell {

struct ResolvedVellBarAppearance;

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
    // An override that starts from the look the bar has now, as when the person turns the override on. Only a solid
    // or gradient tint is kept: the bar has no glass or adaptive tint of its own, so any other becomes no tint,
    // its colour, gradient and opacity kept for when a solid or gradient one is chosen.
    static VellBarAppearance fromResolved(const ResolvedVellBarAppearance& resolved);

    bool operator==(const VellBarAppearance&) const = default;
};

}  // namespace vell
