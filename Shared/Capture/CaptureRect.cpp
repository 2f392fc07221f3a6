#include "Shared/Capture/CaptureRect.h"

#include <cmath>

namespace vell {

// Converts point lengths to pixels and uses the result to bound both sides of a capture.
std::int64_t scaledPixels(double length, double scale) { return std::llround(length * scale); }

bool isValidCaptureRect(const Rect& rect, double scale) {
    // NaN would slip past the sign tests below, since comparing it with zero is false.
    if (!std::isfinite(rect.minX()) || !std::isfinite(rect.minY()) || !std::isfinite(rect.width()) ||
        !std::isfinite(rect.height())) {
        return false;
    }
    if (!std::isfinite(scale) || scale <= 0) return false;
    if (rect.width() <= 0 || rect.height() <= 0) return false;
    // At scale 2, 8192 points make 16384 pixels and pass; 8192.25 round to 16385 and fail.
    return scaledPixels(rect.width(), scale) <= kLargestCaptureSide &&
           scaledPixels(rect.height(), scale) <= kLargestCaptureSide;
}

}  // namespace vell
