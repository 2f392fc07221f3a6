#pragma once

#include "Platform/Coding/Json.h"
#include "Simulator/Model/World.h"

#include <optional>

namespace vell::sim {

// A window as the window server describes it: a dictionary under the kCGWindow… keys, the bounds in their
// dictionary form. The name is left out for windows without one and the on-screen flag for windows that are
// not on screen, as the real descriptions do.
nlohmann::json describeWindow(const World& world, const Window& window);

// The description as the viewing process gets it: while screen capture is not allowed, the titles of other
// processes' windows are withheld, as the system withholds them.
nlohmann::json describeWindowFor(const World& world, const Window& window, std::optional<Pid> viewer);

}  // namespace vell::sim
