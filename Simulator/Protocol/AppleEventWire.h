#pragma once

#include "Platform/AppleEvents/AppleEvent.h"
#include "Platform/Coding/Json.h"

#include <optional>

namespace vell::sim::appleEventWire {

// An Apple event as it travels in an "appleEvent" push: {"class", "id", "parameters", "attributes"}, each
// four-character code as its four characters and each descriptor as {"type", "data": <bytes>}.
nlohmann::json encode(const AppleEvent& event);
// None for anything that is not such an event: a code that is not four characters, data that are not bytes.
std::optional<AppleEvent> decode(const nlohmann::json& wire);

}  // namespace vell::sim::appleEventWire
