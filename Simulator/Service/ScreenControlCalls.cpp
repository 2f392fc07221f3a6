/*
 * Answers two control calls that show what the simulated Mac looks like: a picture of a display or
 * of its menu bar alone, and the list of windows. Both read the world without changing it; the
 * helpers build the JSON and the handlers wrap it in a reply.
 */
#include "Platform/Coding/ExactInteger.h"
#include "Simulator/Model/DisplayRenderer.h"
#include "Simulator/Model/MenuBarRenderer.h"
#include "Simulator/Protocol/CallNames.h"
#include "Simulator/Protocol/Codec.h"
#include "Simulator/Service/CallTable.h"

#include <utility>

namespace vell::sim {

namespace screenControlCalls = callNames::control;

namespace {

using nlohmann::json;

// The whole display, or the band of its rows that "rows" names ([first, count]), with the height of the whole.
json wholeDisplaySnapshot(const World& world, const Display& display, const json& args) {
    // Without "rows" the band is the whole height. On a display 900 pixels high, rows [100, 50]
    // ask for 50 rows from row 100 on, while totalHeight still says 900.
    int first = 0;
    int count = displayPixelHeight(world, display.id);
    if (args.contains("rows")) {
        const json& rows = args.at("rows");
        if (!rows.is_array() || rows.size() != 2) throw std::invalid_argument("rows are [first, count]");
        first = requireExactInteger<int>(rows.at(0));
        count = requireExactInteger<int>(rows.at(1));
        if (first < 0 || count < 0) throw std::invalid_argument("rows count from 0");
    }
    json image = codec::encode(renderDisplay(world, display.id, first, count));
    // The full height, not the band's, so a caller that fetches the picture in bands knows how
    // many rows there are.
    image["totalHeight"] = displayPixelHeight(world, display.id);
    return image;
}

// Listed key is the window the person's keys reach, as the one a Mac draws as key.
json windowListEntry(const World& world, const Window& window) {
    // May be null, so it is tested before use. A missing owner and one with an empty bundle
    // identifier both give a null "bundleIdentifier".
    const Process* owner = world.process(window.owner);
    // Null when no window takes keys; "isKey" is then false for every window.
    const Window* key = world.keyTakingWindow();
    return {{"window", window.number},
            {"pid", window.owner},
            {"bundleIdentifier", owner && !owner->bundleIdentifier.empty() ? json(owner->bundleIdentifier) : json()},
            {"title", window.title ? json(*window.title) : json()},
            {"frame", codec::encode(window.bounds)},
            {"level", window.level},
            {"onScreen", window.onScreen},
            {"hasImage", window.image != nullptr},
            {"alpha", window.alpha},
            {"spaces", world.spacesOfWindow(window.number)},
            {"isKey", key && key->number == window.number}};
}

}  // namespace

void addScreenControlCalls(CallTable& table) {
    table[screenControlCalls::snapshot] = [](CallContext& call) {
        const Display& display = chosenDisplay(call.world, call.args);
        // "rows" counts just together with "whole"; a menu bar picture ignores it.
        json image = call.args.value("whole", false) ? wholeDisplaySnapshot(call.world, display, call.args)
                                                     : codec::encode(renderMenuBar(call.world, display.id));
        // Added to either kind of picture, so a caller that named no display learns which one was
        // chosen.
        image["display"] = display.id;
        return Reply::success(std::move(image));
    };
    table[screenControlCalls::windows] = [](CallContext& call) {
        json windows = json::array();
        // The reply keeps this order, front window first. The lookup is dereferenced unchecked,
        // which relies on every listed number belonging to an existing window.
        for (const WindowNumber number : call.world.windows().frontToBack()) {
            windows.push_back(windowListEntry(call.world, *call.world.windows().find(number)));
        }
        return Reply::success(windows);
    };
}

}  // namespace vell::sim
