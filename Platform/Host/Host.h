#pragma once

#include "Platform/Concurrency/Publisher.h"
#include "Platform/Host/KernelProcessRecord.h"
#include "Platform/Host/MemoryPressure.h"
#include "Platform/Host/UserAccount.h"

#include <optional>
#include <string>
#include <variant>

namespace vell {

// What the machine tells about itself and its user.
class Host {
public:
    virtual ~Host() = default;

    // The system-control value "hw.model"; none when it cannot be read.
    virtual std::optional<std::string> hardwareModel() = 0;
    // The process information's operating-system version text ("Version 26.0").
    virtual std::string operatingSystemVersionString() = 0;
    // The name of the application's effective appearance, which follows the system's light or dark
    // appearance ("NSAppearanceNameAqua", "NSAppearanceNameDarkAqua"); the light one when it cannot be read.
    virtual std::string effectiveAppearanceName() = 0;
    // Each switch of the system between light and dark (the distributed notification
    // "AppleInterfaceThemeChangedNotification"), published on the main run loop.
    virtual Publisher<std::monostate> appearanceChanges() = 0;
    // Whether the person asked the system to reduce motion (an accessibility display option).
    virtual bool reduceMotion() = 0;
    // The option after each change of it, published on the main run loop.
    virtual Publisher<bool> reduceMotionChanges() = 0;
    virtual UserAccount currentUser() = 0;
    // The folder of the system's launch agents' property lists.
    virtual std::string launchAgentDirectory() { return "/System/Library/LaunchAgents"; }
    // The level of every change of the system's memory pressure, published on the main run loop.
    virtual Publisher<MemoryPressure> memoryPressureEvents() = 0;
    // The kernel's table of every process (sysctl CTL_KERN, KERN_PROC, KERN_PROC_ALL). Without records, sets
    // `size` to the bytes the table takes now; with them, fills up to `size` bytes of whole records and sets
    // `size` to the bytes filled. 0 on success, else an errno value (ENOMEM when the records are too few).
    virtual int readProcessTable(KernelProcessRecord* records, std::size_t& size) = 0;
};

}  // namespace vell
