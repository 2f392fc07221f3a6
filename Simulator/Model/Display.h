#pragma once

#include "Platform/Geometry/Geometry.h"
#include "Simulator/Model/Space.h"
#include "Simulator/Protocol/Identifiers.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vell::sim {

// No display draws more pixels per point than this.
constexpr double kLargestBackingScale = 4;

// The camera housing of a notched MacBook: centred on the top edge. Its height is the screen's top safe-area
// inset.
struct Notch {
    double width = 0;
    double height = 0;
};

// A colour as red, green and blue, each 0-255.
using RgbColour = std::array<std::uint8_t, 3>;

// One attached display. Frames are in the window server's global space (top-left origin, y down).
struct Display {
    DisplayID id = 0;
    std::string uuid;
    std::string name;
    Rect frame;
    double backingScale = 2;
    double menuBarHeight = 24;
    std::optional<Notch> notch;
    std::vector<Space> spaces;
    SpaceID currentSpace = 0;
    // The display this one shows the picture of, when it mirrors one.
    std::optional<DisplayID> mirrorOf;
    // The desktop picture, one plain colour; the default blue when none is set. The menu bar, translucent as the
    // system draws it, takes on some of it.
    std::optional<RgbColour> wallpaperColour;
    // The Mac's own panel rather than a display plugged into it.
    bool isBuiltIn = false;

    Rect menuBarFrame() const { return makeRect(frame.minX(), frame.minY(), frame.width(), menuBarHeight); }
    std::optional<Rect> notchFrame() const;
    // The strips of the top edge left and right of the notch, notch-high.
    std::optional<Rect> auxiliaryTopLeftArea() const;
    std::optional<Rect> auxiliaryTopRightArea() const;
    // Status items may start no further left than this without being hidden by the system.
    double statusAreaMinX() const;

    const Space* space(SpaceID id) const;
    bool isInFullScreenSpace() const;
};

}  // namespace vell::sim
