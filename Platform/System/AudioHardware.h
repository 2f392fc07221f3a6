#pragma once

#include "Platform/System/HardwareRead.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vell {

// Core Audio's objects, each property read as AudioObjectGetPropertyDataSize and AudioObjectGetPropertyData read
// it. Blocking: ask off the main thread.
class AudioHardware {
public:
    virtual ~AudioHardware() = default;

    // The system object's default output device (kAudioHardwarePropertyDefaultOutputDevice).
    virtual HardwareRead<HardwareObjectID> defaultOutputDevice() = 0;
    // The object's name (kAudioObjectPropertyName); none when the object gives no string.
    virtual HardwareRead<std::optional<std::string>> objectName(HardwareObjectID object) = 0;
    // The size in bytes of the system object's device list (kAudioHardwarePropertyDevices), then the list read
    // with that size.
    virtual HardwareRead<std::uint32_t> deviceListSize() = 0;
    virtual HardwareRead<std::vector<HardwareObjectID>> deviceList(std::uint32_t size) = 0;
    // The same of a device's streams in the input scope (kAudioDevicePropertyStreams, kAudioObjectPropertyScopeInput).
    virtual HardwareRead<std::uint32_t> inputStreamListSize(HardwareObjectID device) = 0;
    virtual HardwareRead<std::vector<HardwareObjectID>> inputStreamList(HardwareObjectID device, std::uint32_t size) = 0;
    // Whether the stream is active (kAudioStreamPropertyIsActive), non-zero for active.
    virtual HardwareRead<std::uint32_t> streamIsActive(HardwareObjectID stream) = 0;
};

}  // namespace vell
