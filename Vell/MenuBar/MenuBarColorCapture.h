#pragma once

#include "Platform/Geometry/Geometry.h"
#include "Platform/Graphics/CGColor.h"
#include "Platform/WindowServer/WindowServerTypes.h"
#include "Shared/WindowServer/WindowInfo.h"
#include "Vell/Foundation/WallpaperPalette.h"
#include "Vell/MenuBar/Appearance/MenuBarAppearanceConfigurationV2.h"
#include "Vell/Vocabulary/SystemAppearance.h"

#include <optional>
#include <vector>

namespace vell {

// What an appearance asks of the menu-bar colour: the average colour (an adaptive tint or background) and the
// wallpaper palette (an adaptive gradient tint).
struct MenuBarAdaptiveColorNeeds {
    bool averageColor = false;
    bool wallpaperPalette = false;

    bool any() const { return averageColor || wallpaperPalette; }
    bool operator==(const MenuBarAdaptiveColorNeeds&) const = default;
};

MenuBarAdaptiveColorNeeds adaptiveColorNeeds(const MenuBarAppearancePartialConfiguration& configuration);

// One display to sample: its menu-bar window and its wallpaper window, captured together. Rectangles in global
// display coordinates: the strip is the top point of the wallpaper window, the palette its whole bounds.
struct MenuBarColorCaptureRequest {
    DisplayID displayID = 0;
    std::vector<WindowID> windowIDs;
    Rect stripRect;
    Rect paletteRect;

    static MenuBarColorCaptureRequest make(DisplayID displayID, const WindowInfo& menuBarWindow,
                                           const WindowInfo& wallpaperWindow);
};

// What sampling one display gave: no colour when the displays slept, the capture failed or no pixel counted;
// no palette unless one was asked for and could be made.
struct MenuBarColorSample {
    DisplayID displayID = 0;
    std::optional<CGColor> color;
    std::optional<std::vector<WallpaperPalette::Swatch>> palette;
};

}  // namespace vell
