#pragma once

#include "Platform/Graphics/CGColor.h"
#include "Vell/UI/Kit/MenuBarContainerTint.h"
#include "Vell/Vocabulary/MenuBarAverageColorInfo.h"
#include "Vell/Vocabulary/SystemAppearance.h"

#include <optional>

namespace vell {

// What a menu-bar item container draws from the menu bar's colour, the Space and its tint: the items' foreground,
// black only over a colour known to be brighter than 0.67; the background, the sampled colour, else black on a
// full-screen Space, else "DefaultLayoutBarColor" in `appearance`; and the overlay at the tint's opacity: none
// without colour information on a full-screen Space, else the solid tint's colour or a gradient tint's average
// (none for an empty gradient), and none for the other kinds. Plain values; needs no display.
struct MenuBarItemContainerLook {
    CGColor foreground;
    CGColor background;
    std::optional<CGColor> overlay;
    double overlayOpacity = 0;

    static MenuBarItemContainerLook of(const std::optional<MenuBarAverageColorInfo>& colorInfo, bool isFullscreenSpace,
                                       const MenuBarContainerTint& tint, SystemAppearance appearance);

    bool operator==(const MenuBarItemContainerLook&) const = default;
};

}  // namespace vell
