/*
 * Answers questions about audio devices and streams with one link call each, turning the reply
 * into a hardware read that can carry a value or a status. Numbers and lists go through shared
 * converters, while names are unpacked here. The list calls send along a size given by the caller.
 */
#include "Platform/Simulated/System/SimulatedAudioHardware.h"

#include "Platform/Simulated/System/SimulatedHardwareRead.h"
#include "Simulator/Protocol/CallNames.h"

namespace vell {

namespace calls = sim::callNames::system;

HardwareRead<HardwareObjectID> SimulatedAudioHardware::defaultOutputDevice() {
    return hardwareNumberRead(link_.call(calls::audioDefaultOutputDevice));
}

HardwareRead<std::optional<std::string>> SimulatedAudioHardware::objectName(HardwareObjectID object) {
    const sim::Reply reply = link_.call(calls::audioObjectName, {{"object", object}});
    // A failure hands on the simulator's error as the status and sets no name.
    if (!reply.ok()) return {.status = reply.error};
    // A reply that succeeded without a string gives a default-made read, so it carries no error
    // from the simulator.
    if (!reply.result.is_string()) return {};
    return {.value = reply.result.get<std::string>()};
}

HardwareRead<std::uint32_t> SimulatedAudioHardware::deviceListSize() {
    return hardwareNumberRead(link_.call(calls::audioDeviceListSize));
}

HardwareRead<std::vector<HardwareObjectID>> SimulatedAudioHardware::deviceList(std::uint32_t size) {
    return hardwareListRead(link_.call(calls::audioDeviceList, {{"size", size}}));
}

HardwareRead<std::uint32_t> SimulatedAudioHardware::inputStreamListSize(HardwareObjectID device) {
    return hardwareNumberRead(link_.call(calls::audioInputStreamListSize, {{"device", device}}));
}

HardwareRead<std::vector<HardwareObjectID>> SimulatedAudioHardware::inputStreamList(HardwareObjectID device,
                                                                                  std::uint32_t size) {
    return hardwareListRead(link_.call(calls::audioInputStreamList, {{"device", device}, {"size", size}}));
}

HardwareRead<std::uint32_t> SimulatedAudioHardware::streamIsActive(HardwareObjectID stream) {
    // The answer stays a number, as in the other numeric reads, and is not turned into a bool
    // here.
    return hardwareNumberRead(link_.call(calls::audioStreamIsActive, {{"stream", stream}}));
}

}  // namespace vell
