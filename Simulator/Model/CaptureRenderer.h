#pragma once

#include "Simulator/Model/Capture.h"
#include "Simulator/Model/Pixels.h"
#include "Simulator/Model/World.h"
#include "Simulator/Protocol/ItemImage.h"

#include <cstdint>
#include <functional>

namespace vell::sim {

// Draws what a capture shows: the on-screen windows of the display that the request lets through, back to
// front, clipped to its source rectangle and scaled to its output size, a blurred window blurring what lies behind
// it past the rectangle too. Nothing is drawn where no captured window is.
ItemImage renderCapture(const World& world, const CaptureRequest& request);

// How far past the edges of a picture of `shown` (the global space), in points, the windows drawn in it that
// `isDrawn` lets through read what lies behind them: the reach of each one's blur, one over another adding up.
double blurReachBeyond(const World& world, const Rect& shown, const std::function<bool(const Window&)>& isDrawn);

// The rectangle of the image's pixels from (left, top), which must lie within it; the image itself when that is
// all of it.
ItemImage cutOut(ItemImage image, int left, int top, int width, int height);

// Where a capture's pixel (0, 0) lies in the global space, and how many pixels a point takes each way; windows
// show their content as drawn at the display's backing scale. A capture of a band of rows of a larger picture
// keeps the picture's origin and starts `firstRow` rows down it, so that bands fit together to the pixel.
struct CaptureArea {
    Point origin;
    double xScale = 1;
    double yScale = 1;
    double backingScale = 2;
    std::int64_t firstRow = 0;
};

// The image resampled to the given size, each target pixel taking the source pixel under its centre.
ItemImage resampled(const ItemImage& image, int width, int height);

// Draws one window over the capture, wherever it is and whether or not it is on screen: what its owner drew in
// it when it has an image.
void drawWindow(ItemImage& capture, const CaptureArea& area, const World& world, const Window& window);

// Draws, back to front, the on-screen windows that reach into `shown` (the global space) and that `isDrawn` lets
// through.
void drawOnScreenWindows(ItemImage& capture, const CaptureArea& area, const World& world, const Rect& shown,
                         const std::function<bool(const Window&)>& isDrawn);

// The plain colour of the display's desktop picture.
Rgba desktopColour(const Display& display);

}  // namespace vell::sim
