/*
 * Declares audio hardware that gets its answers from the simulated Mac, with one link call per
 * method and nothing kept between calls. Lists are split into a size method and a list method that
 * takes a size.
 */
#pragma once

#include "Platform/System/AudioHardware.h"
#include "Simulator/Link/Link.h"

namespace vell {

// The simulated Mac's audio devices and their streams, reached through a link.
class SimulatedAudioHardware final : public AudioHardware {
public:
    explicit SimulatedAudioHardware(sim::Link& link) : link_(link) {}

    HardwareRead<HardwareObjectID> defaultOutputDevice() override;
    HardwareRead<std::optional<std::string>> objectName(HardwareObjectID object) override;
    HardwareRead<std::uint32_t> deviceListSize() override;
    HardwareRead<std::vector<HardwareObjectID>> deviceList(std::uint32_t size) override;
    HardwareRead<std::uint32_t> inputStreamListSize(HardwareObjectID device) override;
    HardwareRead<std::vector<HardwareObjectID>> inputStreamList(HardwareObjectID device, std::uint32_t size) override;
    HardwareRead<std::uint32_t> streamIsActive(HardwareObjectID stream) override;

private:
    // Held by reference, so the link must outlive this object.
    sim::Link& link_;
};

}  // namespace vell
