#pragma once

#include "Platform/Graphics/DrawingContext.h"
#include "Vell/Foundation/WallpaperPalette.h"
#include "Vell/MenuBar/Appearance/MenuBarAppearanceConfigurationV2.h"
#include "Vell/Vocabulary/MenuBarAverageColorInfo.h"

#include <functional>
#include <optional>

namespace vell {

// What an overlay paints over the menu bar in one pass, once its shape is known: the background, the shadow band
// below the bar and the bar's bottom border, none of them clipped; then, with a shape, the shape's shadow outside
// it, the tint inside it and the shape's border inside its edge. The mode in force is asked again at each step.
// A colour, gradient, opacity or width that cannot be drawn (no finite number, a colour that does not fit its
// space) leaves out only its own step.
class MenuBarOverlayDrawing {
public:
    struct Inputs {
        const MenuBarAppearanceConfigurationV2& fullConfiguration;
        std::function<MenuBarAppearancePartialConfiguration()> drawingConfiguration;
        std::optional<MenuBarAverageColorInfo> averageColorInfo;
        std::optional<WallpaperPalette> wallpaperPalette;
    };

    // The band below the menu bar that only shadows reach, in points.
    static constexpr double kShadowBandHeight = 5;
    static constexpr double kShapeShadowBlur = 5;

    MenuBarOverlayDrawing(DrawingContext& context, Inputs inputs);

    // The view's bounds without the band at their bottom: the menu bar.
    static Rect drawingRect(Rect bounds);

    // Paints the pass in a view of `bounds` around `shape`, the configuration's shape there.
    void draw(Rect bounds, const NSBezierPath& shape);

    void drawBackground(Rect drawingRect);
    void drawBackgroundShadow(Rect drawingRect);
    void drawBackgroundBorder(Rect drawingRect);
    void drawTint(Rect drawingRect);
    // From the first swatch of the wallpaper palette to the second (the first again when it has one) at `opacity`;
    // none without swatches.
    std::optional<NSGradient> adaptiveTintGradient(double opacity) const;

private:
    void drawShapeShadow(Rect bounds, const NSBezierPath& shape);
    void drawShapeBorder(const NSBezierPath& shape);
    void fillRect(Rect rect, const std::optional<CGColor>& color);
    void drawGradient(const ZelGradient& gradient, double opacity, Rect rect);

    DrawingContext& context_;
    Inputs inputs_;
};

}  // namespace vell
