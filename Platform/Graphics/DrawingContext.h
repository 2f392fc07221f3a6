#pragma once

#include "Platform/Geometry/Geometry.h"
#include "Platform/Graphics/CGColor.h"
#include "Platform/Graphics/NSBezierPath.h"
#include "Platform/Graphics/NSGradient.h"

namespace vell {

// The way a linear gradient runs across its rectangle: from the left edge to the right (angle 0), or from the
// bottom edge to the top (angle 90).
enum class GradientDirection { leftToRight, bottomToTop };

// What a view's drawing pass paints into, in drawing coordinates with the origin at the bottom-left corner and y
// growing up. Every operation paints within the current clip; the clip belongs to the graphics state, which
// saveGState and restoreGState keep and bring back as a whole.
class DrawingContext {
public:
    virtual ~DrawingContext() = default;

    virtual void saveGState() = 0;
    virtual void restoreGState() = 0;
    // Narrows the clip to what the path encloses by its winding rule.
    virtual void clip(const NSBezierPath& path) = 0;
    virtual void fill(const NSBezierPath& path, const CGColor& color) = 0;
    // A line of `lineWidth` centred on every outline.
    virtual void stroke(const NSBezierPath& path, const CGColor& color, double lineWidth) = 0;
    virtual void drawGradient(const NSGradient& gradient, Rect rect, GradientDirection direction) = 0;
    // The path filled in `color` with a shadow in the same colour blurred over `blurRadius` points, no offset.
    virtual void drawShadow(const NSBezierPath& path, const CGColor& color, double blurRadius) = 0;
};

}  // namespace vell
