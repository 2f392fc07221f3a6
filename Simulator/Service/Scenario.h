#pragma once

#include "Platform/Coding/Json.h"
#include "Simulator/Model/World.h"

#include <stdexcept>
#include <string_view>

namespace vell::sim {

// A scenario that cannot be read; the message names the offending entry ("applications[3].items[0]: ...").
class ScenarioError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Sets the world up as the scenario describes (format: Simulator/README.md): displays, applications with
// their windows and status items, and stored defaults. Throws ScenarioError.
void loadScenario(World& world, const nlohmann::json& scenario);

// Single entries of a scenario, as the control commands take them too. They throw ScenarioError or the
// JSON library's exceptions. An item's "hostedFor" names a running application by bundle identifier.
DisplayID attachDisplayFrom(World& world, const nlohmann::json& entry);
Pid launchApplicationFrom(World& world, const nlohmann::json& entry);
// A colour written "#RRGGBB", as a display entry's "wallpaperColor" is; `key` names it in the error.
RgbColour colourFrom(const nlohmann::json& value, const char* key);
// A window's bounds, [x, y, width, height]: coordinates within ±1,000,000, the width and height 0 or more.
Rect windowBoundsFrom(const nlohmann::json& value);
// A window of `owner` with the entry's "title", "bounds" and "level" (the normal level when absent).
WindowNumber openWindowFrom(World& world, Pid owner, const nlohmann::json& entry);
StatusItemID addItemFrom(World& world, Pid owner, const nlohmann::json& entry);
// The entry's "behaviour" (absent: normal) and, for a slow one, "delayMs" (0 to 60000, absent: 0) for `pid`.
void setOwnerBehaviourFrom(World& world, Pid pid, const nlohmann::json& entry);

// The system state's keys of a scenario ("powerSources", "lowPowerMode", "highPowerMode", "thermalState"), each
// when present; throws std::invalid_argument for a value of the wrong kind.
void loadSystemStateFrom(World& world, const nlohmann::json& scenario);

// Parses scenario text; throws ScenarioError when it is not JSON.
nlohmann::json parseScenario(std::string_view text);

// The built-in scenario: a 14-inch MacBook Pro with its notch and a crowded menu bar
// (Simulator/Scenarios/macbook-pro-14.json, built into the program).
std::string_view defaultScenarioText();

}  // namespace vell::sim
