#include "Simulator/Service/WindowDescription.h"

#include "Platform/WindowServer/WindowDescriptionKeys.h"

namespace vell::sim {

nlohmann::json describeWindow(const World& world, const Window& window) {
    nlohmann::json description = {
        {kCGWindowNumber, window.number},
        {kCGWindowOwnerPID, window.owner},
        {kCGWindowBounds,
         {{kRectX, window.bounds.minX()},
          {kRectY, window.bounds.minY()},
          {kRectWidth, window.bounds.width()},
          {kRectHeight, window.bounds.height()}}},
        {kCGWindowLayer, window.level},
    };
    if (window.title) description[kCGWindowName] = *window.title;
    if (const Process* owner = world.process(window.owner)) description[kCGWindowOwnerName] = owner->name;
    if (window.onScreen) description[kCGWindowIsOnscreen] = true;
    return description;
}

nlohmann::json describeWindowFor(const World& world, const Window& window, std::optional<Pid> viewer) {
    nlohmann::json description = describeWindow(world, window);
    if (!world.isScreenCaptureAllowed(viewer) && viewer != window.owner) description.erase(kCGWindowName);
    return description;
}

}  // namespace vell::sim
