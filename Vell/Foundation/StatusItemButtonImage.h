#pragma once

#include "Platform/StatusBar/StatusItemButton.h"

#include <optional>

namespace vell {

class NSImage;

// The pixels a status item's button shows of a picture: drawn at the backing scale of a Retina display, straight
// RGBA, top row first, a template when the picture is one; none when it does not draw.
std::optional<StatusItemImage> statusItemButtonImage(const NSImage& picture);

}  // namespace vell
