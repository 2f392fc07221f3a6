/*
 * Asks the simulator over a link for each pointer operation, turning the reply's error into a
 * CGError for commands and its result into a value for queries.
 */
#include "Platform/Events/SimulatedCursor.h"

#include "Simulator/Service/Codec.h"

namespace vell {

CGError SimulatedCursor::command(std::string_view method, nlohmann::json args) {
    return static_cast<CGError>(link_.call(method, std::move(args)).error);
}

Point SimulatedCursor::location() {
    const sim::Reply reply = link_.call("cursor.location");
    // A failed call reads as the origin, indistinguishable from a pointer really there.
    return reply.ok() ? sim::codec::decodePoint(reply.result) : Point{};
}

CGError SimulatedCursor::warp(Point location) { return command("cursor.warp", {{"location", sim::codec::encode(location)}}); }

CGError SimulatedCursor::hide() { return command("cursor.hide"); }

CGError SimulatedCursor::show() { return command("cursor.show"); }

bool SimulatedCursor::isVisible() {
    const sim::Reply reply = link_.call("cursor.isVisible");
    return reply.ok() && reply.result.is_boolean() && reply.result.get<bool>();
}

}  // namespace vell
