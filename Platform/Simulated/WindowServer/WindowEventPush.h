#pragma once

#include "Platform/WindowServer/WindowEvent.h"

#include <nlohmann/json_fwd.hpp>

namespace vell {

// The event a "windowEvent" push from the simulated Mac hands to one of the application's windows. Throws, as the
// codec's decoders do, for a push that is not one, or std::invalid_argument for one at a place that is no number.
WindowEvent windowEventOfPush(const nlohmann::json& push);

}  // namespace vell
