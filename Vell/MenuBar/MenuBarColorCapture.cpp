/*
 * Works out which sampled colours a configuration needs and builds the capture request for one
 * display. An adaptive gradient sets both needs, an adaptive tint or background just the average
 * colour.
 */
#include "Vell/MenuBar/MenuBarColorCapture.h"

namespace vell {

MenuBarAdaptiveColorNeeds adaptiveColorNeeds(const MenuBarAppearancePartialConfiguration& configuration) {
    const bool adaptiveTint = configuration.tintKind == MenuBarTintKind::adaptive ||
                              configuration.tintKind == MenuBarTintKind::adaptiveGradient;
    return {.averageColor = adaptiveTint || configuration.backgroundKind == MenuBarBackgroundKind::adaptive,
            .wallpaperPalette = configuration.tintKind == MenuBarTintKind::adaptiveGradient};
}

MenuBarColorCaptureRequest MenuBarColorCaptureRequest::make(DisplayID displayID, const WindowInfo& menuBarWindow,
                                                            const WindowInfo& wallpaperWindow) {
    // Both rectangles come from the wallpaper window: one at (1440, 0) sized 1920 by 1080 gives a
    // strip of 1920 by 1 at (1440, 0).
    const Rect& wallpaper = wallpaperWindow.bounds;
    return {.displayID = displayID,
            .windowIDs = {menuBarWindow.windowID, wallpaperWindow.windowID},
            .stripRect = makeRect(wallpaper.minX(), wallpaper.minY(), wallpaper.width(), 1),
            .paletteRect = wallpaper};
}

}  // namespace vell
