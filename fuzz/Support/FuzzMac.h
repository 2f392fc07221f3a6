#pragma once

#include "Platform/Simulated/SimulatedPlatform.h"
#include "Shared/WindowServer/Bridging.h"
#include "Simulator/Model/World.h"
#include "Simulator/Service/WorldService.h"

namespace vell::fuzz {

// A simulated Mac in this process, on the fuzzer's main loop: one display and whatever the target launches on it.
// Made for one input, so that what it keeps (opened URLs, posts, applications) starts empty.
struct FuzzMac {
    FuzzMac();

    sim::World world;
    DisplayID display;
    sim::WorldService service;
    SimulatedPlatform platform;
    Bridging bridging;
};

}  // namespace vell::fuzz
