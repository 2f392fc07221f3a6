#pragma once

#include "Platform/Graphics/CGImage.h"
#include "Shared/Messages/CorvinFrame.h"

namespace vell {

// The image of a window the capture service sent: its pixels, taken over as they came (device RGB, 8 bits per
// component, `Corvin::Frame::bitmapInfo`). None for a frame outside the limits the application accepts (see
// Corvin::isPlausibleFrame): the frame comes from another process, so its numbers are checked before any image
// is made of them. Safe on any thread.
ImageRef imageOfFrame(Corvin::Frame frame);

}  // namespace vell
