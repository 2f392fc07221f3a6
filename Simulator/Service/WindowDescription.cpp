/*
 * Turns a window of the World into the JSON dictionary that callers receive, in a full form and in
 * one cut down for a given viewer.
 */
#include "Simulator/Service/WindowDescription.h"

#include "Platform/WindowServer/WindowDescriptionKeys.h"

namespace vell::sim {

nlohmann::json describeWindow(const World& world, const Window& window) {
    // These are the presented bounds, the same that the screenRectForWindow call answers with.
    const Rect bounds = world.presentedBounds(window);
    nlohmann::json description = {
        {kCGWindowNumber, window.number},
        {kCGWindowOwnerPID, window.owner},
        {kCGWindowBounds,
         {{kRectX, bounds.minX()}, {kRectY, bounds.minY()}, {kRectWidth, bounds.width()}, {kRectHeight, bounds.height()}}},
        {kCGWindowLayer, window.level},
    };
    if (window.title) description[kCGWindowName] = *window.title;
    if (const Process* owner = world.process(window.owner)) description[kCGWindowOwnerName] = owner->name;
    if (window.onScreen) description[kCGWindowIsOnscreen] = true;
    return description;
}

nlohmann::json describeWindowFor(const World& world, const Window& window, std::optional<Pid> viewer) {
    nlohmann::json description = describeWindow(world, window);
    // A viewer without a pid equals no owner, so it gets no titles unless screen capture is
    // allowed for it.
    if (!world.isScreenCaptureAllowed(viewer) && viewer != window.owner) description.erase(kCGWindowName);
    return description;
}

}  // namespace vell::sim
