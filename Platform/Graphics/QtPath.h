#pragma once

#include "Platform/Graphics/NSBezierPath.h"

#include <QPainterPath>

namespace vell {

// The path as Qt draws it: its outlines as closed polygons, with its winding rule.
QPainterPath qPainterPathOf(const NSBezierPath& path);
// A Qt path's outlines, curves flattened, as a path of that winding rule.
NSBezierPath bezierPathOf(const QPainterPath& path, WindingRule rule);
// The area both paths cover as one set of outlines, each path read by its own winding rule; an outline never
// overlaps another of the result.
NSBezierPath unitedPath(const NSBezierPath& first, const NSBezierPath& second);

}  // namespace vell
