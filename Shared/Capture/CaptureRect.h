#pragma once

#include "Platform/Geometry/Geometry.h"

#include <cstdint>

namespace vell {

// No capture is ever asked for with a side longer than this, in pixels.
inline constexpr std::int64_t kLargestCaptureSide = 16384;

// A length in points as whole pixels at `scale`: rounded to the nearest, halves away from zero.
std::int64_t scaledPixels(double length, double scale);

// Whether a capture of `rect` (points) at `scale` (pixels per point) may be attempted: every component finite,
// a finite positive scale, a positive width and height as stored, and each scaled side at most 16384 pixels.
// The application and the capture service check every capture with it.
bool isValidCaptureRect(const Rect& rect, double scale);

}  // namespace vell
