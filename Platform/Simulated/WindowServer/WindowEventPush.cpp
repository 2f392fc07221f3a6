#include "Platform/Simulated/WindowServer/WindowEventPush.h"

#include "Simulator/Protocol/Codec.h"

#include <cmath>
#include <stdexcept>

namespace vell {

namespace {

bool isFinite(Point point) { return std::isfinite(point.x) && std::isfinite(point.y); }

}  // namespace

// An event at no real place would reach Qt as a position it cannot round to a pixel.
WindowEvent windowEventOfPush(const nlohmann::json& push) {
    WindowEvent event = sim::codec::decodeWindowEvent(push);
    if (!isFinite(event.location) || !isFinite(event.event.location())) throw std::invalid_argument("an event at no place");
    return event;
}

}  // namespace vell
