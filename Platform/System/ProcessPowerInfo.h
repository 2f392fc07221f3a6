#pragma once

#include "Platform/Concurrency/Publisher.h"
#include "Platform/System/ThermalState.h"

#include <variant>

namespace vell {

// What the process information tells of the machine's power and heat.
class ProcessPowerInfo {
public:
    virtual ~ProcessPowerInfo() = default;

    // Whether the person turned Low Power Mode on (isLowPowerModeEnabled).
    virtual bool isLowPowerModeEnabled() = 0;
    virtual ThermalState thermalState() = 0;
    // Each change of Low Power Mode (NSProcessInfoPowerStateDidChangeNotification), published on the main run
    // loop.
    virtual Publisher<std::monostate> powerStateChanges() = 0;
    // Each change of the thermal state (NSProcessInfoThermalStateDidChangeNotification), published on the main
    // run loop.
    virtual Publisher<std::monostate> thermalStateChanges() = 0;
};

}  // namespace vell
