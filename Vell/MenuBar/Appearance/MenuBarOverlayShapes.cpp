/*
 * Builds the outline that an overlay fills over one screen's menu bar. The constructor settles the
 * three margins once, and shapePath picks the builder for the configured kind. That builder works
 * out one or two rectangles from the drawing rectangle and hands each to segmentPath, which puts
 * the caps on. Split and notch shapes fall back to one continuous segment when a part is missing
 * or the two would overlap. The configuration, the screen and the item windows are referred to,
 * not copied, so they must outlive the object.
 */
#include "Vell/MenuBar/Appearance/MenuBarOverlayShapes.h"

#include "Platform/Graphics/QtPath.h"

#include <algorithm>
#include <cmath>

namespace vell {

namespace {

// A margin as drawn: a finite length of 0 or more, no longer than the menu bar is wide.
double drawnMargin(double margin, double barWidth) {
    // The finiteness test comes first because infinity would pass the comparison with 0. On a bar
    // 1500 wide, -4 and NaN give 0, and 9000 gives 1500.
    return std::isfinite(margin) && margin > 0 ? std::min(margin, barWidth) : 0;
}

// A rectangle whose width or height would be negative is squeezed to nothing on that side.
Rect rectOf(double x, double y, double width, double height) {
    // Margins and insets can add up to more than the bar. The zero width left here is what
    // segmentPath turns into an empty path and notchShapePath takes as no room for a part.
    return makeRect(x, y, std::max(width, 0.0), std::max(height, 0.0));
}

// Stands for "no such part" when splitShapePath compares its two halves.
constexpr Rect kZeroRect{};

}  // namespace

MenuBarOverlayShapes::MenuBarOverlayShapes(const MenuBarAppearanceConfigurationV2& configuration,
                                           Surroundings surroundings)
    : configuration_(configuration), surroundings_(surroundings),
      leftMargin_(drawnMargin(configuration.leftMargin, surroundings.screen.frame.width())),
      rightMargin_(drawnMargin(configuration.rightMargin, surroundings.screen.frame.width())),
      notchMargin_(drawnMargin(configuration.notchMargin, surroundings.screen.frame.width())) {}

NSBezierPath MenuBarOverlayShapes::shapePath(Rect drawingRect) const {
    switch (configuration_.shapeKind) {
    case MenuBarShapeKind::full:
        return fullShapePath(configuration_.fullShapeInfo, configuration_.isInset, drawingRect);
    case MenuBarShapeKind::split:
        return splitShapePath(configuration_.splitShapeInfo, configuration_.isInset, drawingRect);
    case MenuBarShapeKind::notch:
        return notchShapePath(configuration_.notchShapeInfo, configuration_.isInset, drawingRect);
    case MenuBarShapeKind::noShape:
        break;
    }
    return NSBezierPath::rect(drawingRect);
}

Rect MenuBarOverlayShapes::insetRect(Rect rect, MenuBarEndCap leading, MenuBarEndCap trailing) const {
    double x = rect.minX();
    double width = rect.width();
    // Only a round end moves in horizontally; a square end stays flush with the bar's edge. Top
    // and bottom move in whatever the caps.
    if (leading == MenuBarEndCap::round) {
        x += kInsetAmount;
        width -= kInsetAmount;
    }
    if (trailing == MenuBarEndCap::round) width -= kInsetAmount;
    return rectOf(x, rect.minY() + kInsetAmount, width, rect.height() - 2 * kInsetAmount);
}

Rect MenuBarOverlayShapes::withinMargins(Rect rect) const {
    return rectOf(rect.minX() + leftMargin_, rect.minY(), rect.width() - leftMargin_ - rightMargin_, rect.height());
}

NSBezierPath MenuBarOverlayShapes::segmentPath(Rect rect, MenuBarEndCap leading, MenuBarEndCap trailing) const {
    Rect shrunk = rect;
    if (!isNotched()) {
        double x = rect.minX();
        double width = rect.width();
        if (leading == MenuBarEndCap::round) {
            x += 1;
            width -= 1;
        }
        if (trailing == MenuBarEndCap::round) width -= 1;
        shrunk = rectOf(x, rect.minY() + 1, width, rect.height() - 2);
    }
    // Nothing is left to draw, so the path stays empty rather than getting caps of no size.
    if (shrunk.isEmpty()) return {};
    const double h = shrunk.height();
    // A cap fills a square as high as the segment: a circle for a round end, the whole square for
    // a square one.
    const auto cap = [&](MenuBarEndCap kind, double x) {
        const Rect square = makeRect(x, shrunk.minY(), h, h);
        return kind == MenuBarEndCap::round ? NSBezierPath::oval(square) : NSBezierPath::rect(square);
    };
    NSBezierPath segment = cap(leading, shrunk.minX());
    segment = unitedPath(segment, cap(trailing, shrunk.maxX() - h));
    // The middle runs from the centre of one cap to the centre of the other, so it covers the
    // inner half of each circle. Without a notch, a 100 by 24 rectangle at x 0 with round ends
    // shrinks to 1..99 and 22 high; the caps span 1..23 and 77..99 and the middle 12..88.
    const Rect middle = rectOf(shrunk.minX() + h / 2, shrunk.minY(), shrunk.width() - h, h);
    if (!middle.isEmpty()) segment = unitedPath(segment, NSBezierPath::rect(middle));
    return segment;
}

NSBezierPath MenuBarOverlayShapes::fullShapePath(const MenuBarFullShapeInfo& info, bool isInset,
                                                 Rect drawingRect) const {
    Rect rect = withinMargins(drawingRect);
    // The inset is taken after the margins, so a round end lies its margin plus the inset away
    // from the bar's edge.
    if (insetApplies(isInset)) rect = insetRect(rect, info.leadingEndCap, info.trailingEndCap);
    return segmentPath(rect, info.leadingEndCap, info.trailingEndCap);
}

Rect MenuBarOverlayShapes::splitTrailingRect(Rect rect, bool insetApplies, MenuBarEndCap trailingEndCap) const {
    const Rect& screenFrame = surroundings_.screen.frame;
    double itemsWidth = 0;
    bool anyOnScreen = false;
    for (const WindowInfo& window : surroundings_.itemWindows) {
        const double middle = window.bounds.midX();
        // An item belongs to the screen its middle lies on, edges included; the widths of the
        // others would push the part too far left.
        if (middle < screenFrame.minX() || middle > screenFrame.maxX()) continue;
        itemsWidth += window.bounds.width();
        anyOnScreen = true;
    }
    if (!anyOnScreen) return kZeroRect;
    double x = rect.maxX() - itemsWidth - 7;
    // Both caps give the same left edge, because a round end has already pulled rect.maxX() in by
    // 3.5. With a bar ending at 1000 and 200 of items, round gives 996.5 - 200 + 4 and square 1000
    // - 200 + 0.5, both 800.5. This relies on the caller passing the inset rectangle.
    if (insetApplies) x = rect.maxX() - itemsWidth + (trailingEndCap == MenuBarEndCap::round ? 4 : 0.5);
    return rectOf(x, rect.minY(), rect.maxX() - rightMargin_ - x, rect.height());
}

NSBezierPath MenuBarOverlayShapes::splitShapePath(const MenuBarSplitShapeInfo& info, bool isInset,
                                                  Rect drawingRect) const {
    const MenuBarEndCap outerLeading = info.leading.leadingEndCap;
    const MenuBarEndCap outerTrailing = info.trailing.trailingEndCap;
    const bool inset = insetApplies(isInset);
    const Rect rect = inset ? insetRect(drawingRect, outerLeading, outerTrailing) : drawingRect;
    Rect leading = kZeroRect;
    const std::optional<Rect>& menus = surroundings_.applicationMenuFrame;
    if (menus && menus->width() > 0) {
        // Without a round cap the rectangle does not start 3.5 further in, so the inset amount is
        // added here to keep the width the same: for menus 200 wide and a bar from 0, 3.5 + 200 +
        // 10 or 0 + 200 + 13.5.
        const double allowance = !inset ? 20 : 10 + (outerLeading == MenuBarEndCap::square ? kInsetAmount : 0);
        // The left margin moves the start right and is taken off the width again, so the end
        // beside the menus stays put.
        leading = rectOf(rect.minX() + leftMargin_, rect.minY(),
                         rect.minX() - menus->minX() + menus->maxX() + allowance - leftMargin_, rect.height());
    }
    const Rect trailing = splitTrailingRect(rect, inset, outerTrailing);
    if (leading == kZeroRect || trailing == kZeroRect || leading.intersects(trailing)) {
        // The rectangle is already inset here, so it goes straight to segmentPath; fullShapePath
        // would inset it a second time.
        return segmentPath(withinMargins(rect), outerLeading, outerTrailing);
    }
    NSBezierPath path = segmentPath(leading, info.leading.leadingEndCap, info.leading.trailingEndCap);
    path.append(segmentPath(trailing, info.trailing.leadingEndCap, info.trailing.trailingEndCap));
    return path;
}

NSBezierPath MenuBarOverlayShapes::notchShapePath(const MenuBarNotchShapeInfo& info, bool isInset,
                                                  Rect drawingRect) const {
    const MenuBarFullShapeInfo outer{info.leading.leadingEndCap, info.trailing.trailingEndCap};
    const Screen& screen = surroundings_.screen;
    if (!screen.auxiliaryTopLeftArea || !screen.auxiliaryTopRightArea) return fullShapePath(outer, isInset, drawingRect);
    const Rect& left = *screen.auxiliaryTopLeftArea;
    const Rect& right = *screen.auxiliaryTopRightArea;
    // Reaching this line means the screen has a notch, so isInset alone decides, as insetApplies
    // would.
    const Rect rect = isInset ? insetRect(drawingRect, outer.leadingEndCap, outer.trailingEndCap) : drawingRect;
    const double leftX = rect.minX() + leftMargin_;
    // The areas beside the notch are in global coordinates and the outline in the overlay's own,
    // hence the subtraction of the screen's minX. For a screen starting at 1000, a left area
    // ending at 1600 and a notch margin of 5, the part ends at 595.
    const Rect leftPart = rectOf(leftX, rect.minY(), left.maxX() - screen.frame.minX() - notchMargin_ - leftX, rect.height());
    const double rightX = right.minX() - screen.frame.minX() + notchMargin_;
    const Rect rightPart = rectOf(rightX, rect.minY(), rect.maxX() - rightMargin_ - rightX, rect.height());
    if (leftPart.width() == 0 || rightPart.width() == 0 || leftPart.intersects(rightPart)) {
        // The untouched drawing rectangle is passed on, since fullShapePath applies inset and
        // margins itself.
        return fullShapePath(outer, isInset, drawingRect);
    }
    NSBezierPath path = segmentPath(leftPart, info.leading.leadingEndCap, info.leading.trailingEndCap);
    path.append(segmentPath(rightPart, info.trailing.leadingEndCap, info.trailing.trailingEndCap));
    return path;
}

}  // namespace vell
