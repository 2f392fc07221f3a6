#pragma once

#include "Simulator/Protocol/Identifiers.h"

#include <string>

namespace vell::sim {

enum class SpaceKind { ordinary, fullScreen };

// One Space of a display. The first Space of every display has an empty UUID, as on a real Mac.
struct Space {
    SpaceID id = 0;
    std::string uuid;
    SpaceKind kind = SpaceKind::ordinary;
};

}  // namespace vell::sim
