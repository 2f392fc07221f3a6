#pragma once

#include "Platform/Concurrency/RunLoop.h"

namespace vell::fuzz {

// The main run loop, on the thread that runs the inputs: made before the first one (LLVMFuzzerInitialize, which
// every target links), so that code confined to the main actor runs in each target as in the application. A
// target runs what an input left for the loop with mainLoop().runUntilIdle().
RunLoop& mainLoop();

}  // namespace vell::fuzz
