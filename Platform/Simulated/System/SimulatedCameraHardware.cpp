/*
 * Reads the simulated Mac's cameras with one link call per question, leaving shared converters to
 * turn each reply into a hardware read.
 */
#include "Platform/Simulated/System/SimulatedCameraHardware.h"

#include "Platform/Simulated/System/SimulatedHardwareRead.h"
#include "Simulator/Protocol/CallNames.h"

namespace vell {

HardwareRead<std::uint32_t> SimulatedCameraHardware::deviceListSize() {
    return hardwareNumberRead(link_.call(sim::callNames::system::cameraDeviceListSize));
}

HardwareRead<std::vector<HardwareObjectID>> SimulatedCameraHardware::deviceList(std::uint32_t size) {
    // The caller's size travels with the call; deviceListSize() is not asked again here.
    return hardwareListRead(link_.call(sim::callNames::system::cameraDeviceList, {{"size", size}}));
}

HardwareRead<std::uint32_t> SimulatedCameraHardware::isRunningSomewhere(HardwareObjectID device) {
    return hardwareNumberRead(link_.call(sim::callNames::system::cameraIsRunningSomewhere, {{"device", device}}));
}

}  // namespace vell
