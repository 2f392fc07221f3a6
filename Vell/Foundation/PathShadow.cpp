/*
 * Draws between a save and a restore of the current context, so the shadow, fill colour and clip
 * do not outlast the call.
 */
#include "Vell/Foundation/PathShadow.h"

#include "Platform/Graphics/GraphicsContext.h"

namespace vell {

void drawShadow(const NSBezierPath& path, const CGColor& color, double radius) {
    BitmapContext* context = currentGraphicsContext();
    if (!context) return;
    context->saveGState();
    context->setShadow(radius, color);
    context->setFillColor(CGColor{ColorSpace::deviceRGB, {0, 0, 0, 1}});
    const Rect bounds = path.bounds();
    // A 10 by 10 path at the origin with radius 4 is clipped to (-4, -4, 18, 18).
    context->clip(makeRect(bounds.minX() - radius, bounds.minY() - radius, bounds.width() + 2 * radius,
                           bounds.height() + 2 * radius));
    const NSBezierPath copy = path;
    context->fill(copy);
    context->restoreGState();
}

}  // namespace vell
