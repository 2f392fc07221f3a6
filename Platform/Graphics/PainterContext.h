#pragma once

#include "Platform/Graphics/DrawingContext.h"

class QPainter;

namespace vell {

// A drawing context over a Qt painter on a surface `height` points high: drawing coordinates have their origin at
// the surface's bottom-left corner with y up, as the system's views draw, while the surface keeps its rows from
// the top. Edges are anti-aliased. The painter's state on return is the one it came with.
class PainterContext : public DrawingContext {
public:
    PainterContext(QPainter& painter, double height);
    ~PainterContext() override;
    PainterContext(const PainterContext&) = delete;
    PainterContext& operator=(const PainterContext&) = delete;

    void saveGState() override;
    void restoreGState() override;
    void clip(const NSBezierPath& path) override;
    void fill(const NSBezierPath& path, const CGColor& color) override;
    void stroke(const NSBezierPath& path, const CGColor& color, double lineWidth) override;
    void drawGradient(const NSGradient& gradient, Rect rect, GradientDirection direction) override;
    void drawShadow(const NSBezierPath& path, const CGColor& color, double blurRadius) override;

private:
    QPainter& painter_;
    int depth_ = 0;  // states saved and not yet restored
};

}  // namespace vell
