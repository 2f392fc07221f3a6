#pragma once

#include "Platform/Concurrency/Subscription.h"
#include "Platform/Defaults/PlistValue.h"

#include <functional>
#include <optional>

namespace vell {

// The machine's power sources, as IOKit's power-source interface tells them.
class PowerSources {
public:
    virtual ~PowerSources() = default;

    // Each source's description in the system's list order (IOPSCopyPowerSourcesInfo, IOPSCopyPowerSourcesList,
    // IOPSGetPowerSourceDescription), as it came: normally a dictionary with the system's keys ("Type", "Current
    // Capacity", "Max Capacity", "Power Source State", "Is Charging"). None when the information cannot be read.
    virtual std::optional<PlistArray> sourceDescriptions() = 0;
    // The power-source notification source (IOPSNotificationCreateRunLoopSource) on the main run loop: `changed`
    // runs there after each change of any source for as long as the subscription lives. None when the system
    // refuses the source.
    virtual std::optional<Subscription> notifyChanges(std::function<void()> changed) = 0;
};

}  // namespace vell
