#pragma once

#include "Platform/System/HardwareRead.h"

#include <cstdint>
#include <vector>

namespace vell {

// Core Media I/O's cameras, each property read as CMIOObjectGetPropertyDataSize and CMIOObjectGetPropertyData
// read it. Blocking: ask off the main thread.
class CameraHardware {
public:
    virtual ~CameraHardware() = default;

    // The size in bytes of the system object's device list (kCMIOHardwarePropertyDevices), then the list read
    // with that size.
    virtual HardwareRead<std::uint32_t> deviceListSize() = 0;
    virtual HardwareRead<std::vector<HardwareObjectID>> deviceList(std::uint32_t size) = 0;
    // Whether some process runs the device (kCMIODevicePropertyDeviceIsRunningSomewhere, wildcard scope and
    // element), non-zero for running.
    virtual HardwareRead<std::uint32_t> isRunningSomewhere(HardwareObjectID device) = 0;
};

}  // namespace vell
