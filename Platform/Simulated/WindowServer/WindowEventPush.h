#pragma once

#include "Platform/WindowServer/WindowEvent.h"

#include <nlohmann/json_fwd.hpp>

#include <optional>

namespace vell {

// The event a "windowEvent" push from the simulated Mac hands to one of the application's windows; none for a
// push that is not one, or one at a place that is no number, which the application drops rather than stop on.
std::optional<WindowEvent> windowEventOfPush(const nlohmann::json& push);

}  // namespace vell
