#pragma once

#include "Simulator/Model/Capture.h"
#include "Simulator/Model/World.h"
#include "Simulator/Protocol/ItemImage.h"

namespace vell::sim {

// Draws what a capture shows: the on-screen windows of the display that the request lets through, back to
// front, clipped to its source rectangle and scaled to its output size. Nothing is drawn where no captured
// window is.
ItemImage renderCapture(const World& world, const CaptureRequest& request);

// Where a capture's pixel (0, 0) lies in the global space, and how many pixels a point takes each way; windows
// show their content as drawn at the display's backing scale.
struct CaptureArea {
    Point origin;
    double xScale = 1;
    double yScale = 1;
    double backingScale = 2;
};

// The image resampled to the given size, each target pixel taking the source pixel under its centre.
ItemImage resampled(const ItemImage& image, int width, int height);

// Draws one window over the capture, wherever it is and whether or not it is on screen.
void drawWindow(ItemImage& capture, const CaptureArea& area, const World& world, const Window& window);

}  // namespace vell::sim
