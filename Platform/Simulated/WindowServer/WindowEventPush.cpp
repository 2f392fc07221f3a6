#include "Platform/Simulated/WindowServer/WindowEventPush.h"

#include "Simulator/Protocol/Codec.h"

#include <cmath>
#include <stdexcept>

namespace vell {

namespace {

bool isFinite(Point point) { return std::isfinite(point.x) && std::isfinite(point.y); }

}  // namespace

// An event at no real place would reach Qt as a position it cannot round to a pixel.
std::optional<WindowEvent> windowEventOfPush(const nlohmann::json& push) {
    try {
        WindowEvent event = sim::codec::decodeWindowEvent(push);
        if (!isFinite(event.location) || !isFinite(event.event.location())) return std::nullopt;
        return event;
    } catch (const nlohmann::json::exception&) {
        return std::nullopt;
    } catch (const std::invalid_argument&) {
        return std::nullopt;
    } catch (const std::out_of_range&) {
        return std::nullopt;
    }
}

}  // namespace vell
