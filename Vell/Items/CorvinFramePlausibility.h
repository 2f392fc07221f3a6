#pragma once

#include "Shared/Messages/CorvinFrame.h"
#include "Shared/Messages/CorvinFrameLayout.h"

namespace vell::Corvin {

// Whether a frame from the capture service can stand for a window image: a size of 1 to 16384 pixels each way,
// rows of at least 4 bytes per pixel, at most 4 MiB of rows that the pixel buffer holds in full, and a finite
// scale above 0. The service is another process, so nothing here trusts its numbers not to overflow.
bool isPlausibleFrame(const Frame& frame);

}  // namespace vell::Corvin
