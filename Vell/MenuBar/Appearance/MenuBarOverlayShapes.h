#pragma once

#include "Platform/Geometry/Geometry.h"
#include "Platform/Graphics/NSBezierPath.h"
#include "Platform/Screens/Screen.h"
#include "Shared/WindowServer/WindowInfo.h"
#include "Vell/MenuBar/Appearance/MenuBarAppearanceConfigurationV2.h"

#include <optional>
#include <span>

namespace vell {

// The outline an overlay fills over one screen's menu bar, in the overlay's drawing coordinates (origin at its
// bottom-left corner, y up): the shape kind of the configuration with its caps, margins and inset, around the
// application menus and the item windows of that screen. Margins that are no finite number of 0 or more count as
// 0, and none reaches beyond the menu bar, so that every outline stays finite.
class MenuBarOverlayShapes {
public:
    // What the overlay's panel knows of its screen: the screen, the frame of the frontmost application's menus there
    // and the menu-bar item windows of its display (global window-server bounds; only their x and widths count).
    struct Surroundings {
        const Screen& screen;
        std::optional<Rect> applicationMenuFrame;
        std::span<const WindowInfo> itemWindows;
    };

    // How far an inset shape keeps from the menu bar's edges, in points.
    static constexpr double kInsetAmount = 3.5;

    MenuBarOverlayShapes(const MenuBarAppearanceConfigurationV2& configuration, Surroundings surroundings);

    // The configuration's shape in the drawing rectangle; the rectangle itself without a shape.
    NSBezierPath shapePath(Rect drawingRect) const;

    NSBezierPath fullShapePath(const MenuBarFullShapeInfo& info, bool isInset, Rect drawingRect) const;
    NSBezierPath splitShapePath(const MenuBarSplitShapeInfo& info, bool isInset, Rect drawingRect) const;
    NSBezierPath notchShapePath(const MenuBarNotchShapeInfo& info, bool isInset, Rect drawingRect) const;
    // One segment with its two caps as one outline: on a screen without a notch a point in from the top and
    // bottom, and from each round end.
    NSBezierPath segmentPath(Rect rect, MenuBarEndCap leading, MenuBarEndCap trailing) const;
    // The part of a split shape right of the application menus, from the item windows on the screen; the zero
    // rectangle without any.
    Rect splitTrailingRect(Rect rect, bool insetApplies, MenuBarEndCap trailingEndCap) const;

private:
    bool isNotched() const { return surroundings_.screen.auxiliaryTopLeftArea.has_value(); }
    bool insetApplies(bool isInset) const { return isInset && isNotched(); }
    Rect insetRect(Rect rect, MenuBarEndCap leading, MenuBarEndCap trailing) const;
    // The rectangle between the left and right margins.
    Rect withinMargins(Rect rect) const;

    const MenuBarAppearanceConfigurationV2& configuration_;
    Surroundings surroundings_;
    double leftMargin_;
    double rightMargin_;
    double notchMargin_;
};

}  // namespace vell
