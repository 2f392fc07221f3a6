/*
 * Declares a CameraHardware that holds only a reference to a link, so the link must outlive it;
 * the device list's size and its contents are separate reads.
 */
#pragma once

#include "Platform/System/CameraHardware.h"
#include "Simulator/Link/Link.h"

namespace vell {

// The simulated Mac's cameras, reached through a link.
class SimulatedCameraHardware final : public CameraHardware {
public:
    explicit SimulatedCameraHardware(sim::Link& link) : link_(link) {}

    HardwareRead<std::uint32_t> deviceListSize() override;
    HardwareRead<std::vector<HardwareObjectID>> deviceList(std::uint32_t size) override;
    HardwareRead<std::uint32_t> isRunningSomewhere(HardwareObjectID device) override;

private:
    sim::Link& link_;
};

}  // namespace vell
