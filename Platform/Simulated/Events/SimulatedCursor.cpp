/*
 * Reads and moves the simulated pointer by calls over the link. Commands return the reply's error
 * number as a CGError. Reads have no error to return, so a failed call gives a default Point or,
 * for visibility, false.
 */
#include "Platform/Simulated/Events/SimulatedCursor.h"

#include "Simulator/Protocol/CallNames.h"
#include "Simulator/Protocol/Codec.h"

namespace vell {

namespace cursorCalls = sim::callNames::cursor;

CGError SimulatedCursor::command(std::string_view method, nlohmann::json args) {
    return static_cast<CGError>(link_.call(method, std::move(args)).error);
}

Point SimulatedCursor::location() {
    const sim::Reply reply = link_.call(cursorCalls::location);
    return reply.ok() ? sim::codec::decodePoint(reply.result) : Point{};
}

CGError SimulatedCursor::warp(Point location) {
    return command(cursorCalls::warp, {{"location", sim::codec::encode(location)}});
}

CGError SimulatedCursor::hide() { return command(cursorCalls::hide); }

CGError SimulatedCursor::show() { return command(cursorCalls::show); }

bool SimulatedCursor::isVisible() {
    const sim::Reply reply = link_.call(cursorCalls::isVisible);
    // A result that is not a boolean also counts as not visible, and get is then not reached.
    return reply.ok() && reply.result.is_boolean() && reply.result.get<bool>();
}

}  // namespace vell
