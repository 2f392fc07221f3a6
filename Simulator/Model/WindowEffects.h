#pragma once

#include "Simulator/Protocol/ItemImage.h"

#include <cstdint>

namespace vell::sim {

// What the window server draws around and behind a window besides the window's own image, as a Mac's does: the
// edge and shadow of a window that has them, and the blur of what lies behind one that asks for it (a material).

// Where a window lies in a picture, in the picture's pixels; it may reach past the picture's edges.
struct PixelFrame {
    std::int64_t left = 0;
    std::int64_t top = 0;
    std::int64_t width = 0;
    std::int64_t height = 0;
};

// How far the edge and shadow reach past a window's frame, in points: the shadow is deeper below the window than
// above it.
inline constexpr double kShadowReach = 18;

// Darkens the picture around the frame, never inside it: a one-point edge along the frame, then a shadow fading
// outwards over kShadowReach points, cast a little downwards. `xScale` and `yScale` are the picture's pixels per
// point. A frame whose corners are rounded by `cornerRadius` points has its edge and shadow along the curve.
void drawWindowShadow(ItemImage& picture, const PixelFrame& frame, double xScale, double yScale,
                      double cornerRadius = 0);

// Blurs what the picture shows within the frame as a blur of `radius` points would, reading what lies up to
// blurReach(radius) beyond the frame too; nothing outside the frame changes, nor outside its corners rounded by
// `cornerRadius` points. Pixels the picture does not hold count as its edge ones, so a picture cut out of a larger
// one reaches that far past its cut for the same pixels.
void blurBehind(ItemImage& picture, const PixelFrame& frame, double radius, double xScale, double yScale,
                double cornerRadius = 0);

// A window's own picture with its corners rounded by `radius` points (at most half its shorter side): the pixels
// past the curve clear, those it crosses faded by how much of them lies inside, so the curve is smooth.
ItemImage withRoundedCorners(ItemImage image, double radius);

// How far past a blurred frame, in points, the blur of `radius` points reads (0 for none).
double blurReach(double radius);

}  // namespace vell::sim
