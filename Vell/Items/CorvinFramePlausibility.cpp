/*
 * Accepts a frame only when its pixel layout and scale both pass; infinity clears `> 0`, hence
 * `isfinite`.
 */
#include "Vell/Items/CorvinFramePlausibility.h"

#include <cmath>

namespace vell::Corvin {

bool isPlausibleFrame(const Frame& frame) {
    return isUsablePixelLayout(frame.width, frame.height, frame.bytesPerRow, frame.pixels.size()) &&
           frame.scale > 0 && std::isfinite(frame.scale);
}

}  // namespace vell::Corvin
