#include "Platform/Simulated/WindowServer/WindowEventPush.h"

#include "Simulator/Protocol/Codec.h"

#include <stdexcept>

namespace vell {

std::optional<WindowEvent> windowEventOfPush(const nlohmann::json& push) {
    try {
        return sim::codec::decodeWindowEvent(push);
    } catch (const nlohmann::json::exception&) {
        return std::nullopt;
    } catch (const std::invalid_argument&) {
        return std::nullopt;
    } catch (const std::out_of_range&) {
        return std::nullopt;
    }
}

}  // namespace vell
