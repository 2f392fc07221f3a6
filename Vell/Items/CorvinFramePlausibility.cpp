#include "Vell/Items/CorvinFramePlausibility.h"

#include <cmath>

namespace vell::Corvin {

namespace {

bool isSideInRange(std::int64_t side) { return side >= 1 && side <= kMaxFrameSide; }

// bytesPerRow × height ≤ 4 MiB, tested by division so that huge values cannot wrap the product.
bool fitsPixelLimit(const Frame& frame) { return frame.bytesPerRow <= kMaxFramePixelBytes / frame.height; }

}  // namespace

bool isPlausibleFrame(const Frame& frame) {
    if (!isSideInRange(frame.width) || !isSideInRange(frame.height)) return false;
    if (frame.bytesPerRow < 4 * frame.width || !fitsPixelLimit(frame)) return false;
    const auto byteCount = static_cast<std::uint64_t>(frame.bytesPerRow * frame.height);
    return frame.pixels.size() >= byteCount && frame.scale > 0 && std::isfinite(frame.scale);
}

}  // namespace vell::Corvin
