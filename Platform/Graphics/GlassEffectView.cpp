/*
 * Paints a translucent white sheet and, over it, an optional border line. The setters only store
 * state and ask for an update; all drawing happens in the paint event, which reads that state
 * afresh. Each of its two layers sets its own clip between a save and a restore.
 */
#include "Platform/Graphics/GlassEffectView.h"

#include "Platform/Graphics/PainterContext.h"

#include <QPainter>

namespace vell {

GlassEffectView::GlassEffectView(QWidget* parent) : QWidget(parent) {
    // Clicks go to whatever lies beneath the glass.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Qt must not fill the background first, or the frosting would cover that fill instead of what
    // is behind.
    setAttribute(Qt::WA_NoSystemBackground);
}

namespace {

// Stores the value and asks for a redraw, unless it is the one held.
template <class T>
void assignShown(QWidget& view, T& held, T value) {
    if (held == value) return;
    held = std::move(value);
    view.update();
}

}  // namespace

void GlassEffectView::setStyle(Style style) { assignShown(*this, style_, style); }
void GlassEffectView::setMask(std::optional<NSBezierPath> mask) { assignShown(*this, mask_, std::move(mask)); }
void GlassEffectView::setContentMask(std::optional<NSBezierPath> mask) {
    assignShown(*this, contentMask_, std::move(mask));
}
void GlassEffectView::setBorder(std::optional<Border> border) { assignShown(*this, border_, std::move(border)); }
void GlassEffectView::setBorderShown(bool shown) { assignShown(*this, isBorderShown_, shown); }

void GlassEffectView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    PainterContext context(painter, height());
    const NSBezierPath whole = NSBezierPath::rect(makeRect(0, 0, width(), height()));
    context.saveGState();
    if (mask_) context.clip(*mask_);
    const double frost = style_ == Style::regular ? kRegularFrostAlpha : kClearFrostAlpha;
    context.fill(whole, CGColor{ColorSpace::deviceRGB, {1, 1, 1, frost}});
    // Drops the mask's clip, so that the border starts from an unclipped state.
    context.restoreGState();
    if (!border_ || !isBorderShown_) return;
    context.saveGState();
    if (mask_) context.clip(*mask_);
    // Clips intersect, so the line shows only where both masks overlap. As a stroke is centred on
    // its path, a 2 point line along the mask's edge shows just its inner 1 point.
    if (contentMask_) context.clip(*contentMask_);
    context.stroke(border_->path, border_->color, border_->lineWidth);
    context.restoreGState();
}

}  // namespace vell
