/*
 * Adds the control calls that list displays and their Spaces, move the active menu bar and colour
 * a display's wallpaper. The two listing calls build a JSON array from the World's present state;
 * the other two change the World and reply without a value.
 */
#include "Platform/Coding/ExactInteger.h"
#include "Simulator/Service/CallTable.h"
#include "Simulator/Service/Scenario.h"

#include <stdexcept>

namespace vell::sim {

namespace {

using nlohmann::json;

// Appends to `described` and never clears it, so the spaces call can gather several displays in
// one flat list.
void describeSpaces(const World& world, const Display& display, json& described) {
    for (std::size_t index = 0; index < display.spaces.size(); ++index) {
        const Space& space = display.spaces[index];
        // `index` counts from 1, as switchSpace expects. `current` compares with this display's
        // own Space and `active` with the World's single active one, so a Space can be current
        // without being active.
        described.push_back({{"display", display.id},
                             {"index", index + 1},
                             {"space", space.id},
                             {"uuid", space.uuid},
                             {"current", space.id == display.currentSpace},
                             {"active", space.id == world.activeSpace()}});
    }
}

}  // namespace

void addDisplayControlCalls(CallTable& calls) {
    calls[callNames::control::setActiveMenuBarDisplay] = [](CallContext& call) {
        call.world.moveToMenuBar(requireExactInteger<DisplayID>(call.args.at("display")));
        return Reply::success();
    };
    calls[callNames::control::displays] = [](CallContext& call) {
        json described = json::array();
        for (const Display& display : call.world.displays()) {
            described.push_back({{"display", display.id},
                                 {"uuid", display.uuid},
                                 {"name", display.name},
                                 {"active", display.id == call.world.activeMenuBarDisplay()}});
        }
        return Reply::success(described);
    };
    calls[callNames::control::setWallpaperColour] = [](CallContext& call) {
        const DisplayID display = requireExactInteger<DisplayID>(call.args.at("display"));
        // Checked before the colour is decoded, so an unknown display is the error reported when
        // both are wrong.
        if (!call.world.display(display)) throw std::invalid_argument("no display " + std::to_string(display));
        call.world.setWallpaperColour(display, colourFrom(call.args.at("colour"), "colour"));
        return Reply::success();
    };
    calls[callNames::control::spaces] = [](CallContext& call) {
        json described = json::array();
        // An absent `display` means all displays here, so the default of `chosenDisplay` must not
        // come into play.
        if (call.args.contains("display")) {
            describeSpaces(call.world, chosenDisplay(call.world, call.args), described);
        } else {
            for (const Display& display : call.world.displays()) describeSpaces(call.world, display, described);
        }
        return Reply::success(described);
    };
}

}  // namespace vell::sim
