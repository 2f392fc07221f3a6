#include "Shared/Messages/CorvinFrameLayout.h"

namespace vell::Corvin {

namespace {

bool isSideInRange(std::int64_t side) { return side >= 1 && side <= kMaxFrameSide; }

}  // namespace

bool isUsablePixelLayout(std::int64_t width, std::int64_t height, std::int64_t bytesPerRow, std::size_t byteCount) {
    if (!isSideInRange(width) || !isSideInRange(height)) return false;
    if (bytesPerRow < 4 * width) return false;
    // bytesPerRow × height ≤ 4 MiB, tested by division so that huge values cannot wrap the product.
    if (bytesPerRow > kMaxFramePixelBytes / height) return false;
    return byteCount >= static_cast<std::uint64_t>(bytesPerRow * height);
}

}  // namespace vell::Corvin
