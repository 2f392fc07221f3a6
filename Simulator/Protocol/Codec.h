#pragma once

#include "Platform/Coding/Json.h"
#include "Platform/Events/Event.h"
#include "Platform/Geometry/Geometry.h"
#include "Platform/WindowServer/WindowEvent.h"
#include "Platform/Workspace/ActivationPolicy.h"
#include "Simulator/Protocol/Fault.h"
#include "Simulator/Protocol/ItemImage.h"
#include "Simulator/Protocol/StatusButton.h"
#include "Simulator/Protocol/TapRequest.h"

#include <cstdint>
#include <span>

namespace vell::sim::codec {

// How values travel in the simulator's protocol. Points are [x, y], rectangles [x, y, width, height], an event's
// integer and double fields objects from the field's number to its value ("fields", "doubleFields"); the
// decoders throw nlohmann::json exceptions or std::invalid_argument on malformed input (an integer is read only
// from a whole number its type holds: requireExactInteger, Platform/Coding/ExactInteger.h).
nlohmann::json encode(Point point);
nlohmann::json encode(const Rect& rect);
nlohmann::json encode(const Event& event);
nlohmann::json encode(const WindowEvent& event);
nlohmann::json encode(const TapLocation& location);
nlohmann::json encode(const ItemImage& image);
// Takes the pixels over rather than copying them: a display's are tens of megabytes.
nlohmann::json encode(ItemImage&& image);
// An image's pixels as they travel, from bytes kept elsewhere; decodeImage reads them.
nlohmann::json encodeImage(int width, int height, double scale, std::span<const std::uint8_t> rgba);
nlohmann::json encode(const StatusButton& button);
nlohmann::json encode(const Fault& fault);
nlohmann::json encode(ActivationPolicy policy);

Point decodePoint(const nlohmann::json& value);
Rect decodeRect(const nlohmann::json& value);
Event decodeEvent(const nlohmann::json& value);
WindowEvent decodeWindowEvent(const nlohmann::json& value);
TapLocation decodeTapLocation(const nlohmann::json& value);
TapRequest decodeTapRequest(const nlohmann::json& value);
ItemImage decodeImage(const nlohmann::json& value);
// Takes the pixels over from the value rather than copying them.
ItemImage decodeImage(nlohmann::json&& value);
StatusButton decodeButton(const nlohmann::json& value);
Fault decodeFault(const nlohmann::json& value);
ActivationPolicy decodeActivationPolicy(const nlohmann::json& value);

}  // namespace vell::sim::codec
