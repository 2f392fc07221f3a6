/*
 * Paints a menu bar overlay into a drawing context, from back to front: background, its shadow and
 * border, then the shape's shadow, tint and border. The view's bounds hold the menu bar's
 * rectangle plus a band beneath it for the background shadow, and drawingRect separates the two.
 * Colours, opacities and widths first pass through helpers that return nothing for a value that
 * cannot be drawn, in which case that part is skipped. Clips are set between a save and a restore
 * of the graphics state, so none leaks into the next step.
 */
#include "Vell/MenuBar/Appearance/MenuBarOverlayDrawing.h"

#include <algorithm>
#include <cmath>

namespace vell {

namespace {

// An opacity or alpha as drawn: clamped to 0 to 1; none for a value that is no number.
std::optional<double> drawnAlpha(double alpha) {
    // Tested first because std::clamp would hand NaN straight back. Otherwise 1.4 becomes 1 and
    // -0.2 becomes 0.
    if (std::isnan(alpha)) return std::nullopt;
    return std::clamp(alpha, 0.0, 1.0);
}

// The colour with its alpha replaced, when both can be drawn.
std::optional<CGColor> colorWithAlpha(const CGColor& color, double alpha) {
    const std::optional<double> drawn = drawnAlpha(alpha);
    if (!drawn) return std::nullopt;
    std::optional<CGColor> replaced = color.copyWithAlpha(*drawn);
    // The conversion is just a test that the colour can be drawn; the colour returned stays in its
    // own colour space.
    if (!replaced || !replaced->convertedToDeviceRGB()) return std::nullopt;
    return replaced;
}

// The colour as it is, when it can be drawn.
std::optional<CGColor> drawableColor(const CGColor& color) {
    // The last component is read as the alpha, so an empty list has to be turned away before
    // back() is called. The alpha is clamped on the way.
    if (color.components.empty()) return std::nullopt;
    return colorWithAlpha(color, color.components.back());
}

// A line width as drawn: finite and above 0, no wider than `limit`; none otherwise.
std::optional<double> drawnWidth(double width, double limit) {
    // With a limit of 24, a width of 3 stays 3 and one of 40 becomes 24; 0, negative, infinite and
    // NaN widths give none.
    if (!std::isfinite(width) || width <= 0) return std::nullopt;
    return std::min(width, limit);
}

}  // namespace

MenuBarOverlayDrawing::MenuBarOverlayDrawing(DrawingContext& context, Inputs inputs)
    : context_(context), inputs_(std::move(inputs)) {}

// For bounds 30 high at y 0 and a band of 6, the result starts at y 6 and is 24 high. Bounds lower
// than the band give height 0, not a negative one.
Rect MenuBarOverlayDrawing::drawingRect(Rect bounds) {
    return makeRect(bounds.minX(), bounds.minY() + kShadowBandHeight, bounds.width(),
                    std::max(bounds.height() - kShadowBandHeight, 0.0));
}

void MenuBarOverlayDrawing::draw(Rect bounds, const NSBezierPath& shape) {
    const Rect menuBar = drawingRect(bounds);
    drawBackground(menuBar);
    drawBackgroundShadow(menuBar);
    drawBackgroundBorder(menuBar);
    // Without a shape the tint, the shape's shadow and its border are all left out; the background
    // parts are already drawn by then.
    if (inputs_.fullConfiguration.shapeKind == MenuBarShapeKind::noShape) return;
    if (inputs_.drawingConfiguration().hasShadow) drawShapeShadow(bounds, shape);
    context_.saveGState();
    context_.clip(shape);
    drawTint(menuBar);
    context_.restoreGState();
    drawShapeBorder(shape);
}

void MenuBarOverlayDrawing::drawShapeShadow(Rect bounds, const NSBezierPath& shape) {
    // The view less the shape: only what lies outside the shape takes the shadow.
    NSBezierPath outside = NSBezierPath::rect(bounds);
    outside.append(shape);
    // Under the even-odd rule a point inside the shape is enclosed twice, by the rectangle and by
    // the shape, and so falls outside the clip; a point beyond the shape is enclosed once and
    // stays in. This keeps the shadow from darkening a translucent tint.
    outside.setWindingRule(WindingRule::evenOdd);
    context_.saveGState();
    context_.clip(outside);
    context_.drawShadow(shape, CGColor{ColorSpace::deviceRGB, {0, 0, 0, 0.5}}, kShapeShadowBlur);
    context_.restoreGState();
}

// Drawn twice as wide and clipped to the shape, the line lies inside it at its own width. A glass tint has the
// border of its glass instead.
void MenuBarOverlayDrawing::drawShapeBorder(const NSBezierPath& shape) {
    const MenuBarAppearancePartialConfiguration mode = inputs_.drawingConfiguration();
    if (!mode.borderOnMenuBar || mode.tintKind == MenuBarTintKind::glass) return;
    const std::optional<CGColor> color = drawableColor(mode.borderColor);
    const std::optional<double> width = drawnWidth(mode.borderWidth, shape.bounds().height());
    if (!color || !width) return;
    context_.saveGState();
    context_.clip(shape);
    // A width of 2 is stroked at 4, which puts 2 on either side of the edge, and the clip removes
    // the outer 2.
    context_.stroke(shape, *color, 2 * *width);
    context_.restoreGState();
}

void MenuBarOverlayDrawing::fillRect(Rect rect, const std::optional<CGColor>& color) {
    if (color) context_.fill(NSBezierPath::rect(rect), *color);
}

// Draws nothing when the opacity is NaN or when no gradient can be made from the stops.
void MenuBarOverlayDrawing::drawGradient(const ZelGradient& gradient, double opacity, Rect rect) {
    const std::optional<double> alpha = drawnAlpha(opacity);
    if (!alpha) return;
    if (const auto made = gradient.withAlpha(*alpha).nsGradient(ColorSpace::displayP3)) {
        context_.drawGradient(*made, rect, GradientDirection::leftToRight);
    }
}

void MenuBarOverlayDrawing::drawBackground(Rect drawingRect) {
    const MenuBarAppearancePartialConfiguration mode = inputs_.drawingConfiguration();
    switch (mode.backgroundKind) {
    case MenuBarBackgroundKind::solid:
        fillRect(drawingRect, colorWithAlpha(mode.backgroundColor, mode.backgroundOpacity));
        break;
    case MenuBarBackgroundKind::gradient:
        drawGradient(mode.backgroundGradient, mode.backgroundOpacity, drawingRect);
        break;
    case MenuBarBackgroundKind::adaptive:
        // Until an average colour is known, the adaptive background stays empty.
        if (inputs_.averageColorInfo) {
            fillRect(drawingRect, colorWithAlpha(inputs_.averageColorInfo->color, mode.backgroundOpacity));
        }
        break;
    case MenuBarBackgroundKind::none:
    case MenuBarBackgroundKind::glass:
        break;
    }
}

void MenuBarOverlayDrawing::drawBackgroundShadow(Rect drawingRect) {
    if (!inputs_.drawingConfiguration().backgroundHasShadow) return;
    const auto shade = NSGradient::create({CGColor{ColorSpace::deviceRGB, {0, 0, 0, 0}},
                                           CGColor{ColorSpace::deviceRGB, {0, 0, 0, 0.2}}},
                                          {0, 1}, ColorSpace::deviceRGB);
    // The band lies directly below the menu bar's rectangle. The shade runs upward from clear to
    // alpha 0.2, so it is darkest where it meets the bar.
    const Rect band = makeRect(drawingRect.minX(), drawingRect.minY() - kShadowBandHeight, drawingRect.width(),
                               kShadowBandHeight);
    if (shade) context_.drawGradient(*shade, band, GradientDirection::bottomToTop);
}

void MenuBarOverlayDrawing::drawBackgroundBorder(Rect drawingRect) {
    const MenuBarAppearancePartialConfiguration mode = inputs_.drawingConfiguration();
    if (!mode.backgroundHasBorder) return;
    const std::optional<double> width = drawnWidth(mode.backgroundBorderWidth, drawingRect.height());
    if (!width) return;
    // The line is a filled strip along the bottom edge, inside the rectangle, so it does not
    // overlap the shadow band.
    fillRect(makeRect(drawingRect.minX(), drawingRect.minY(), drawingRect.width(), *width),
             drawableColor(mode.backgroundBorderColor));
}

void MenuBarOverlayDrawing::drawTint(Rect drawingRect) {
    const MenuBarAppearancePartialConfiguration mode = inputs_.drawingConfiguration();
    const auto drawAdaptive = [&] {
        if (inputs_.averageColorInfo) fillRect(drawingRect, colorWithAlpha(inputs_.averageColorInfo->color, mode.tintOpacity));
    };
    switch (mode.tintKind) {
    case MenuBarTintKind::solid:
        fillRect(drawingRect, colorWithAlpha(mode.tintColor, mode.tintOpacity));
        break;
    case MenuBarTintKind::gradient:
        drawGradient(mode.tintGradient, mode.tintOpacity, drawingRect);
        break;
    case MenuBarTintKind::adaptiveGradient:
        // Falls back to the plain average colour when the wallpaper palette gives no gradient, and
        // draws nothing if that colour is missing too.
        if (const auto gradient = adaptiveTintGradient(mode.tintOpacity)) {
            context_.drawGradient(*gradient, drawingRect, GradientDirection::leftToRight);
        } else {
            drawAdaptive();
        }
        break;
    case MenuBarTintKind::adaptive:
        drawAdaptive();
        break;
    case MenuBarTintKind::noTint:
    case MenuBarTintKind::glass:
        break;
    }
}

// Takes the first two swatches as the left and right ends, with the opacity as their alpha. A
// palette of one swatch uses it for both ends, which yields an even colour; an empty palette or a
// NaN opacity yields no gradient.
std::optional<NSGradient> MenuBarOverlayDrawing::adaptiveTintGradient(double opacity) const {
    if (!inputs_.wallpaperPalette || inputs_.wallpaperPalette->swatches.empty()) return std::nullopt;
    const auto& swatches = inputs_.wallpaperPalette->swatches;
    const auto colorOf = [&](const WallpaperPalette::Swatch& swatch) {
        return colorWithAlpha(CGColor{ColorSpace::displayP3, {swatch.red, swatch.green, swatch.blue, 1}}, opacity);
    };
    const std::optional<CGColor> first = colorOf(swatches.front());
    const std::optional<CGColor> second = colorOf(swatches.size() > 1 ? swatches[1] : swatches.front());
    if (!first || !second) return std::nullopt;
    return NSGradient::create({*first, *second}, {0, 1}, ColorSpace::displayP3);
}

}  // namespace vell
