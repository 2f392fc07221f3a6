#pragma once

#include "Platform/Coding/Json.h"
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vell::sim {

struct AudioStream {
    std::uint32_t id = 0;
    bool isActive = false;

    bool operator==(const AudioStream&) const = default;
};

// A Core Audio device with its input streams; an output device has none.
struct AudioDevice {
    std::uint32_t id = 0;
    std::string name;
    std::vector<AudioStream> inputStreams;

    bool operator==(const AudioDevice&) const = default;
};

struct CameraDevice {
    std::uint32_t id = 0;
    std::string name;
    bool isRunning = false;

    bool operator==(const CameraDevice&) const = default;
};

// A device paired with the Mac, under the name it tells, which may be empty.
struct BluetoothDevice {
    std::string name;
    bool isConnected = false;

    bool operator==(const BluetoothDevice&) const = default;
};

// The Wi-Fi interface and the network it has joined, if any.
struct WiFiInterface {
    std::optional<std::string> ssid;

    bool operator==(const WiFiInterface&) const = default;
};

// What an application asks the person before it may read.
enum class AskedPermission { focusStatus, location };
enum class PermissionDecision { notDetermined, denied, authorized };

// A location the location service finds, in degrees.
struct LocationFix {
    double latitude = 0;
    double longitude = 0;

    bool operator==(const LocationFix&) const = default;
};

// What the simulated Mac tells no process of by itself and answers whenever asked: its audio devices and
// cameras, the interfaces carrying proxy settings, the Wi-Fi, the paired Bluetooth devices and whether a Focus
// is on. At first: the Mac's speakers (the default output) and its microphone with one inactive input stream,
// its camera not running, no VPN, a Wi-Fi interface on no network, nothing paired, no Focus.
struct PolledSystemState {
    std::vector<AudioDevice> audioDevices{{.id = 41, .name = "MacBook Pro Speakers"},
                                          {.id = 42, .name = "MacBook Pro Microphone", .inputStreams = {{.id = 43}}}};
    // 0: no default output.
    std::uint32_t defaultOutputDevice = 41;
    std::vector<CameraDevice> cameras{{.id = 61, .name = "FaceTime HD Camera"}};
    // The interface a VPN carries its proxy settings on ("utun3", "ppp0", …); en0 always carries its own.
    std::optional<std::string> vpnInterface;
    // None: the Mac has no Wi-Fi interface.
    std::optional<WiFiInterface> wiFi = WiFiInterface{};
    std::vector<BluetoothDevice> bluetoothDevices;
    bool isFocusOn = false;

    const AudioDevice* audioDevice(std::uint32_t id) const;
    // The default output's name; none without one.
    std::optional<std::string> audioOutputName() const;
    // The person picks the output of that name, which becomes an output device of its own when no device has the
    // name; none leaves no default output.
    void setAudioOutput(const std::optional<std::string>& name);
    // Some input stream is active.
    bool isMicrophoneInUse() const;
    // On: the first input stream of the first device that has one turns active; off: every stream turns inactive.
    void setMicrophoneInUse(bool on);
    bool isCameraInUse() const;
    // On: the first camera runs; off: none does.
    void setCameraInUse(bool on);
    // A device of the name is paired (connected or not), or no longer paired (none); one newly paired comes last.
    void setBluetoothDevice(const std::string& name, std::optional<bool> connected);
    // CFNetwork's system proxy settings: "__SCOPED__" holds en0's settings, and the VPN interface's while one
    // is up.
    nlohmann::json proxySettings() const;

    bool operator==(const PolledSystemState&) const = default;
};

}  // namespace vell::sim
