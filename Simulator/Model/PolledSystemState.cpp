/*
 * Answers and changes the audio, camera, Bluetooth and proxy state that is read by polling.
 * Nothing is cached: whether the microphone or camera is in use is worked out from the device
 * lists at each question, and the setters edit those same lists. The default output is held as an
 * id and looked up when its name is wanted.
 */
#include "Simulator/Model/PolledSystemState.h"

#include <algorithm>
#include <stdexcept>

namespace vell::sim {

namespace {

using nlohmann::json;

// Devices and their streams draw on one run of ids, so both are searched: with 41, 42 and stream
// 43 the next is 44. An empty list gives 1, never the 0 that means no default output.
std::uint32_t nextAudioObjectID(const std::vector<AudioDevice>& devices) {
    std::uint32_t highest = 0;
    for (const AudioDevice& device : devices) {
        highest = std::max(highest, device.id);
        for (const AudioStream& stream : device.inputStreams) highest = std::max(highest, stream.id);
    }
    return highest + 1;
}

}  // namespace

// The pointer leads into the vector, so adding or removing a device can invalidate it.
const AudioDevice* PolledSystemState::audioDevice(std::uint32_t id) const {
    const auto found = std::ranges::find(audioDevices, id, &AudioDevice::id);
    return found == audioDevices.end() ? nullptr : &*found;
}

std::optional<std::string> PolledSystemState::audioOutputName() const {
    const AudioDevice* output = audioDevice(defaultOutputDevice);
    return output ? std::optional(output->name) : std::nullopt;
}

void PolledSystemState::setAudioOutput(const std::optional<std::string>& name) {
    if (!name) {
        defaultOutputDevice = 0;
        return;
    }
    if (name->empty()) throw std::invalid_argument("an audio device's name is not empty");
    // The first device of the name wins, whether or not it has input streams.
    const auto found = std::ranges::find(audioDevices, *name, &AudioDevice::name);
    if (found != audioDevices.end()) {
        defaultOutputDevice = found->id;
        return;
    }
    // The id is computed before the device is added, and serves both as the new default and as the
    // device's own.
    defaultOutputDevice = nextAudioObjectID(audioDevices);
    audioDevices.push_back(AudioDevice{.id = defaultOutputDevice, .name = *name});
}

bool PolledSystemState::isMicrophoneInUse() const {
    return std::ranges::any_of(audioDevices, [](const AudioDevice& device) {
        return std::ranges::any_of(device.inputStreams, &AudioStream::isActive);
    });
}

void PolledSystemState::setMicrophoneInUse(bool on) {
    // Clearing every stream first leaves exactly one active after turning on, whichever was active
    // before.
    for (AudioDevice& device : audioDevices) {
        for (AudioStream& stream : device.inputStreams) stream.isActive = false;
    }
    if (!on) return;
    const auto microphone =
        std::ranges::find_if(audioDevices, [](const AudioDevice& device) { return !device.inputStreams.empty(); });
    if (microphone == audioDevices.end()) throw std::invalid_argument("this Mac has no microphone");
    microphone->inputStreams.front().isActive = true;
}

bool PolledSystemState::isCameraInUse() const { return std::ranges::any_of(cameras, &CameraDevice::isRunning); }

void PolledSystemState::setCameraInUse(bool on) {
    // Stopping all cameras first means that at most one runs afterwards.
    for (CameraDevice& camera : cameras) camera.isRunning = false;
    if (!on) return;
    if (cameras.empty()) throw std::invalid_argument("this Mac has no camera");
    cameras.front().isRunning = true;
}

void PolledSystemState::setBluetoothDevice(const std::string& name, std::optional<bool> connected) {
    if (name.empty()) throw std::invalid_argument("a Bluetooth device's name is not empty");
    const auto found = std::ranges::find(bluetoothDevices, name, &BluetoothDevice::name);
    // None unpairs and throws for an unknown name, while true or false pairs the device if needed
    // and sets its connection.
    if (!connected) {
        if (found == bluetoothDevices.end()) throw std::invalid_argument("no Bluetooth device \"" + name + "\" is paired");
        bluetoothDevices.erase(found);
    } else if (found == bluetoothDevices.end()) {
        bluetoothDevices.push_back(BluetoothDevice{.name = name, .isConnected = *connected});
    } else {
        // Updated in place, so the device keeps its position in the list.
        found->isConnected = *connected;
    }
}

json PolledSystemState::proxySettings() const {
    // The doubled braces matter: a list of key-value pairs becomes a JSON object, while
    // {"HTTPEnable", 0} alone would become an array.
    json scoped = {{"en0", {{"HTTPEnable", 0}}}};
    if (vpnInterface) scoped[*vpnInterface] = {{"HTTPEnable", 0}};
    return {{"HTTPEnable", 0}, {"__SCOPED__", std::move(scoped)}};
}

}  // namespace vell::sim
