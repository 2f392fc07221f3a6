#pragma once

#include "Simulator/Model/World.h"

#include <nlohmann/json.hpp>

namespace vell::sim {

// A window as the window server describes it: a dictionary under the kCGWindow… keys, the bounds in their
// dictionary form. The name is left out for windows without one and the on-screen flag for windows that are
// not on screen, as the real descriptions do.
nlohmann::json describeWindow(const World& world, const Window& window);

}  // namespace vell::sim
