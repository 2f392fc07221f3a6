#pragma once

#include "Platform/Defaults/PlistValue.h"
#include "Platform/Geometry/Geometry.h"

#include <optional>

namespace vell {

// Where the search panel opens and how its position is kept per display. Positions are stored as a rectangle
// whose origin is the panel's lower-left corner relative to the lower-left corner of the screen's visible frame,
// its size the panel's, in the dictionary form {X, Y, Width, Height}. Reads nothing.

// The panel's frame at its content's `size` in a screen's visible frame: centred without a stored position, else
// at the stored origin pulled back inside the frame, the lower-left corner winning when the panel is larger. The
// stored size is not used.
Rect searchPanelFrame(const Rect& visibleFrame, Size size, const std::optional<Rect>& stored);

// The stored form of `frame` (AppKit's global space) on a screen with that visible frame.
PlistDictionary storedSearchPanelFrame(const Rect& frame, const Rect& visibleFrame);
// The rectangle of a stored value; none unless it is a dictionary of four numbers, the coordinates within
// ±1,000,000 and the sides not negative.
std::optional<Rect> searchPanelRect(const PlistValue& stored);

}  // namespace vell
