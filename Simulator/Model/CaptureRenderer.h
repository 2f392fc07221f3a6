#pragma once

#include "Simulator/Model/Capture.h"
#include "Simulator/Model/World.h"
#include "Simulator/Protocol/ItemImage.h"

namespace vell::sim {

// Draws what a capture shows: the on-screen windows of the display that the request lets through, back to
// front, clipped to its source rectangle and scaled to its output size. Nothing is drawn where no captured
// window is.
ItemImage renderCapture(const World& world, const CaptureRequest& request);

}  // namespace vell::sim
