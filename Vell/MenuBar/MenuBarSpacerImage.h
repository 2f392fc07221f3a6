#pragma once

#include "Vell/MenuBar/MenuBarSpacer.h"

#include <memory>

namespace vell {

class NSImage;

// A spacer's picture: its width by 16 points, neither flipped nor a template. With a colour, the rectangle inset
// by 1 point is filled as a rounded rectangle of radius 4; without one (or with one that gives no drawing colour)
// nothing is drawn, which leaves a clear gap. Drawing always succeeds.
std::shared_ptr<const NSImage> drawSpacerImage(double width, const std::optional<ZelColor>& color);

}  // namespace vell
