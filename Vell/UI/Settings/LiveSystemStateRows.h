#pragma once

#include "Platform/System/Location.h"
#include "Vell/Automation/SystemState.h"

#include <optional>
#include <set>
#include <string>
#include <vector>

namespace vell {

// What the Developer pane's "Live System State" reads from besides the snapshot: the enabled trigger sources as
// the flags hold them now, whether this Mac has a High Power Mode, the location permission and the location
// provider's latest fix.
struct LiveSystemStateReading {
    SystemState state;
    std::set<std::string> enabledRawValues;
    bool supportsHighPowerMode = false;
    LocationAuthorizationStatus locationPermission = LocationAuthorizationStatus::notDetermined;
    std::optional<LocationCoordinate> currentLocation;
};

struct LiveSystemStateRow {
    std::string label;
    std::string value;

    bool operator==(const LiveSystemStateRow&) const = default;
};

// The read-out's twenty rows, in order, as plain texts; a row whose trigger source is off reads
// "Enable flag to read".
std::vector<LiveSystemStateRow> liveSystemStateRows(const LiveSystemStateReading& reading);

}  // namespace vell
