/*
 * Answers two read-only questions about the world's displays: a description of every screen, and
 * whether one given display is built in. Both handlers read the world afresh on each call and keep
 * nothing between calls.
 */
#include "Simulator/Protocol/CallNames.h"
#include "Simulator/Protocol/Codec.h"
#include "Simulator/Service/CallTable.h"

namespace vell::sim {

namespace {

using nlohmann::json;

// Without a rectangle the result is JSON null, so the key stays in the reply and a screen without
// a notch has the same shape as one with it.
json optionalRect(const std::optional<Rect>& rect) { return rect ? codec::encode(*rect) : json(); }

// Everything a screen tells about itself, in the window server's top-left space; the client side turns it
// into AppKit's.
json describeScreen(const World& world, const Display& display) {
    // The main and active-menu-bar flags come from comparing identifiers with the world's current
    // answer, so they hold just for the moment of the call.
    return {{"display", display.id},
            {"uuid", display.uuid},
            {"name", display.name},
            {"frame", codec::encode(display.frame)},
            {"backingScale", display.backingScale},
            {"menuBarHeight", display.menuBarHeight},
            {"notch", optionalRect(display.notchFrame())},
            {"auxiliaryTopLeftArea", optionalRect(display.auxiliaryTopLeftArea())},
            {"auxiliaryTopRightArea", optionalRect(display.auxiliaryTopRightArea())},
            {"safeAreaTop", display.notch ? display.notch->height : 0.0},
            {"isMain", display.id == world.mainDisplay()},
            {"hasActiveMenuBar", display.id == world.activeMenuBarDisplay()}};
}

}  // namespace

void addScreenCalls(CallTable& calls) {
    calls[callNames::screens::list] = [](CallContext& call) {
        json screens = json::array();
        for (const Display& display : call.world.displays()) screens.push_back(describeScreen(call.world, display));
        return Reply::success(screens);
    };
    calls[callNames::screens::isBuiltIn] = [](CallContext& call) {
        // An unknown display answers false rather than failing; a missing "display" argument
        // throws.
        const Display* display = call.world.display(call.args.at("display").get<DisplayID>());
        return Reply::success(display != nullptr && display->isBuiltIn);
    };
}

}  // namespace vell::sim
