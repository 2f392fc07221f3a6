#pragma once

#include "Platform/Geometry/Geometry.h"
#include "Simulator/Protocol/Identifiers.h"
#include "Simulator/Protocol/StatusButton.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vell::sim {

enum class ItemPlacement {
    inBar,    // laid out by the status bar
    held,     // picked up by a Command-press, parked at x = -1 until released
    blocked,  // released where the bar could not take it; stays parked at x = -1 until moved again
};

// A status item and the button its window shows.
struct StatusItem {
    StatusItemID id = 0;
    // The process that made the item and owns its window; its defaults domain keeps the item's stored keys.
    Pid owner = 0;
    // Set when Control Center shows the item on behalf of another process.
    std::optional<Pid> hostedFor;
    std::string autosaveName;
    // Its "Preferred Position" as read when it took its autosave name, and as the bar has written it since.
    std::optional<double> storedPosition;
    double length = kVariableStatusItemLength;
    bool visible = true;
    bool movable = true;
    StatusButton button;
    // While the width constraint is off, the window is as wide as the content width set last.
    bool widthConstraintActive = true;
    std::optional<double> contentWidth;
    // Entries of the menu a click opens; an item without a menu hands the click to its owner instead.
    std::vector<std::string> menu;
    WindowNumber window = 0;
    std::uint64_t sequence = 0;  // creation order; breaks ties between equal stored positions
    ItemPlacement placement = ItemPlacement::inBar;
    // The item's child in the accessibility trees: how far its frame stands off the window, and whether it reads
    // as enabled (as long as its button is).
    Point axOffset;
    bool axEnabled = true;
    // Marked by a test: accepted by the bar but not drawn, whatever its place.
    bool undrawn = false;
};

}  // namespace vell::sim
