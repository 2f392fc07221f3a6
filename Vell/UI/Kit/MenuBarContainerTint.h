#pragma once

#include "Platform/Graphics/CGColor.h"
#include "Vell/MenuBar/Appearance/MenuBarAppearanceConfigurationV2.h"
#include "Vell/Vocabulary/SystemAppearance.h"
#include "Vell/Vocabulary/ZelGradient.h"

namespace vell {

// The tint laid over a menu-bar item container: its kind, the colour of a solid tint, the gradient of a gradient
// tint, and the overlay's opacity. Equal, and hashed alike, over all four.
struct MenuBarContainerTint {
    // Every configured tint is drawn at this opacity, whatever the configuration's own says.
    static constexpr double kConfiguredOpacity = 0.2;

    MenuBarTintKind kind = MenuBarTintKind::noTint;
    CGColor color;
    ZelGradient gradient;
    double opacity = kConfiguredOpacity;

    // The tint of the configuration's partial configuration in force: the dark or light one by `appearance`
    // when it is dynamic, else the static one.
    static MenuBarContainerTint configured(const MenuBarAppearanceConfigurationV2& configuration,
                                           SystemAppearance appearance);

    bool operator==(const MenuBarContainerTint&) const = default;
};

}  // namespace vell

template <>
struct std::hash<vell::MenuBarContainerTint> {
    std::size_t operator()(const vell::MenuBarContainerTint& tint) const;
};
