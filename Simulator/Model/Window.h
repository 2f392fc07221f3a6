#pragma once

#include "Platform/Geometry/Geometry.h"
#include "Platform/WindowServer/WindowLevel.h"
#include "Simulator/Protocol/Identifiers.h"
#include "Simulator/Protocol/ItemImage.h"

#include <memory>
#include <optional>
#include <string>

namespace vell::sim {

enum class WindowRole { ordinary, menuBar, wallpaper, statusItem, menu };

// A window-server window. Ordinary windows live on one Space; every other role is shown on all ordinary
// Spaces of its display.
struct Window {
    WindowNumber number = 0;
    Pid owner = 0;
    std::optional<std::string> title;
    WindowLevel level = windowLevels::normal;
    Rect bounds;
    bool onScreen = true;
    WindowRole role = WindowRole::ordinary;
    DisplayID display = 0;
    SpaceID space = 0;
    // Passed over when looking for the window under a point, as clicks go through it.
    bool ignoresMouseEvents = false;
    // A click in it leaves the active application active, as in a non-activating panel.
    bool preventsActivation = false;
    // How it goes with the Spaces (OwnWindowTraits.h).
    std::uint64_t collectionBehavior = 0;
    // How opaque it is drawn, from 0 to 1; its owner's choice (setWindowAlpha).
    double alpha = 1;
    // Drawn with its edge and a shadow around it (hasShadow).
    bool hasShadow = false;
    // How far, in points, what lies behind it is blurred before it is drawn, as behind a material; 0 not at all.
    double backgroundBlurRadius = 0;
    // How far in, in points, its corners are rounded: its pixels, edge, shadow and blur end on the curve.
    double cornerRadius = 0;
    // What its owner last drew in it, at its display's backing scale; none until the owner draws. One image a
    // window, shared by the copies of this record a renderer makes.
    std::shared_ptr<const ItemImage> image;
};

}  // namespace vell::sim
