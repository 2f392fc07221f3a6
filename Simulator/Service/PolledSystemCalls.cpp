#include "Platform/Coding/ExactInteger.h"
#include "Simulator/Protocol/PermissionNames.h"
#include "Simulator/Service/CallTable.h"

#include <algorithm>
#include <stdexcept>

namespace vell::sim {

namespace {

using nlohmann::json;

// Core Audio's and Core Media I/O's answer for an object that is not there ('!obj').
constexpr std::int32_t kBadHardwareObject = 0x216F626A;
constexpr std::uint32_t kObjectIDBytes = 4;

json optionalText(const std::optional<std::string>& text) { return text ? json(*text) : json(); }

std::optional<std::string> optionalTextIn(const json& value, const char* what) {
    if (value.is_null()) return std::nullopt;
    if (!value.is_string()) throw std::invalid_argument(std::string(what) + ": expected a text or null");
    return value.get<std::string>();
}

bool flagIn(const json& value, const char* what) {
    if (!value.is_boolean()) throw std::invalid_argument(std::string(what) + ": expected true or false");
    return value.get<bool>();
}

// A list read with a size in bytes: as many identifiers as the size holds.
json objectListOfSize(const std::vector<std::uint32_t>& ids, const json& args) {
    const auto size = requireExactInteger<std::uint32_t>(args.at("size"));
    json list = json::array();
    for (std::size_t index = 0; index < ids.size() && (index + 1) * kObjectIDBytes <= size; ++index) {
        list.push_back(ids[index]);
    }
    return list;
}

std::vector<std::uint32_t> audioDeviceIDs(const PolledSystemState& state) {
    std::vector<std::uint32_t> ids;
    for (const AudioDevice& device : state.audioDevices) ids.push_back(device.id);
    return ids;
}

std::vector<std::uint32_t> cameraIDs(const PolledSystemState& state) {
    std::vector<std::uint32_t> ids;
    for (const CameraDevice& camera : state.cameras) ids.push_back(camera.id);
    return ids;
}

const AudioStream* audioStream(const PolledSystemState& state, std::uint32_t id) {
    for (const AudioDevice& device : state.audioDevices) {
        for (const AudioStream& stream : device.inputStreams) {
            if (stream.id == id) return &stream;
        }
    }
    return nullptr;
}

std::uint32_t objectIn(const json& args, const char* key) { return requireExactInteger<std::uint32_t>(args.at(key)); }

std::string callerBundleIdentifier(const CallContext& call) {
    const Process* caller = call.world.process(call.process());
    return caller ? caller->bundleIdentifier : std::string();
}

PermissionDecision callerDecision(const CallContext& call, AskedPermission permission) {
    return call.world.permissionDecision(permission, callerBundleIdentifier(call));
}

json locationDescription(const std::optional<LocationFix>& location) {
    return location ? json{{"latitude", location->latitude}, {"longitude", location->longitude}} : json();
}

std::optional<LocationFix> locationIn(const json& value) {
    if (value.is_null()) return std::nullopt;
    if (!value.is_object() || !value.contains("latitude") || !value.contains("longitude") ||
        !value.at("latitude").is_number() || !value.at("longitude").is_number()) {
        throw std::invalid_argument("location: expected {latitude, longitude} in degrees, or null");
    }
    const LocationFix fix{.latitude = value.at("latitude").get<double>(), .longitude = value.at("longitude").get<double>()};
    if (fix.latitude < -90 || fix.latitude > 90 || fix.longitude < -180 || fix.longitude > 180) {
        throw std::invalid_argument("location: latitude from -90 to 90, longitude from -180 to 180");
    }
    return fix;
}

std::vector<BluetoothDevice> bluetoothDevicesIn(const json& value) {
    if (!value.is_array()) throw std::invalid_argument("bluetoothDevices: expected a list of {name, connected}");
    std::vector<BluetoothDevice> devices;
    for (const json& device : value) {
        if (!device.is_object() || !device.contains("name") || !device.at("name").is_string()) {
            throw std::invalid_argument("bluetoothDevices: each is {name, connected}");
        }
        devices.push_back({.name = device.at("name").get<std::string>(),
                           .isConnected = flagIn(device.value("connected", json(false)), "bluetoothDevices: connected")});
    }
    return devices;
}

json bluetoothDescriptions(const PolledSystemState& state) {
    json devices = json::array();
    for (const BluetoothDevice& device : state.bluetoothDevices) {
        devices.push_back({{"name", device.name}, {"connected", device.isConnected}});
    }
    return devices;
}

std::optional<WiFiInterface> wiFiIn(const json& value) {
    if (value.is_null()) return std::nullopt;
    if (!value.is_object()) throw std::invalid_argument("wifi: expected {ssid} or null for no interface");
    return WiFiInterface{.ssid = optionalTextIn(value.value("ssid", json()), "wifi: ssid")};
}

json wiFiDescription(const std::optional<WiFiInterface>& wiFi) {
    return wiFi ? json{{"ssid", optionalText(wiFi->ssid)}} : json();
}

void loadPermissionDecisionsFrom(World& world, const json& value) {
    if (!value.is_array()) throw std::invalid_argument("authorizations: expected a list of {permission, bundleIdentifier, decision}");
    for (const json& entry : value) {
        const auto text = [&entry](const char* key) {
            if (!entry.is_object() || !entry.contains(key) || !entry.at(key).is_string()) {
                throw std::invalid_argument(std::string("authorizations: each has a text \"") + key + "\"");
            }
            return entry.at(key).get<std::string>();
        };
        const auto permission = namedIn<AskedPermission>(kAskedPermissionNames, text("permission"));
        const auto decision = namedIn<PermissionDecision>(kPermissionDecisionNames, text("decision"));
        if (!permission || !decision) {
            throw std::invalid_argument("authorizations: focusStatus or location, not-determined, denied or authorized");
        }
        world.decidePermission(*permission, text("bundleIdentifier"), *decision);
    }
}

json permissionDecisionDescriptions(const World& world) {
    json decisions = json::array();
    for (const auto& [asked, decision] : world.permissionDecisions()) {
        decisions.push_back({{"permission", std::string(askedPermissionName(asked.first))},
                             {"bundleIdentifier", asked.second},
                             {"decision", std::string(permissionDecisionName(decision))}});
    }
    return decisions;
}

void addAudioCalls(CallTable& calls) {
    calls[callNames::system::audioDefaultOutputDevice] = [](CallContext& call) {
        return Reply::success(call.world.polledState().defaultOutputDevice);
    };
    calls[callNames::system::audioObjectName] = [](CallContext& call) {
        const AudioDevice* device = call.world.polledState().audioDevice(objectIn(call.args, "object"));
        return device ? Reply::success(device->name) : Reply::failure(kBadHardwareObject, "no such audio object");
    };
    calls[callNames::system::audioDeviceListSize] = [](CallContext& call) {
        return Reply::success(call.world.polledState().audioDevices.size() * kObjectIDBytes);
    };
    calls[callNames::system::audioDeviceList] = [](CallContext& call) {
        return Reply::success(objectListOfSize(audioDeviceIDs(call.world.polledState()), call.args));
    };
    calls[callNames::system::audioInputStreamListSize] = [](CallContext& call) {
        const AudioDevice* device = call.world.polledState().audioDevice(objectIn(call.args, "device"));
        if (!device) return Reply::failure(kBadHardwareObject, "no such audio device");
        return Reply::success(device->inputStreams.size() * kObjectIDBytes);
    };
    calls[callNames::system::audioInputStreamList] = [](CallContext& call) {
        const AudioDevice* device = call.world.polledState().audioDevice(objectIn(call.args, "device"));
        if (!device) return Reply::failure(kBadHardwareObject, "no such audio device");
        std::vector<std::uint32_t> ids;
        for (const AudioStream& stream : device->inputStreams) ids.push_back(stream.id);
        return Reply::success(objectListOfSize(ids, call.args));
    };
    calls[callNames::system::audioStreamIsActive] = [](CallContext& call) {
        const AudioStream* stream = audioStream(call.world.polledState(), objectIn(call.args, "stream"));
        if (!stream) return Reply::failure(kBadHardwareObject, "no such audio stream");
        return Reply::success(stream->isActive ? 1u : 0u);
    };
}

void addCameraCalls(CallTable& calls) {
    calls[callNames::system::cameraDeviceListSize] = [](CallContext& call) {
        return Reply::success(call.world.polledState().cameras.size() * kObjectIDBytes);
    };
    calls[callNames::system::cameraDeviceList] = [](CallContext& call) {
        return Reply::success(objectListOfSize(cameraIDs(call.world.polledState()), call.args));
    };
    calls[callNames::system::cameraIsRunningSomewhere] = [](CallContext& call) {
        const auto& cameras = call.world.polledState().cameras;
        const auto found = std::ranges::find(cameras, objectIn(call.args, "device"), &CameraDevice::id);
        if (found == cameras.end()) return Reply::failure(kBadHardwareObject, "no such camera");
        return Reply::success(found->isRunning ? 1u : 0u);
    };
}

void addNetworkAndDeviceCalls(CallTable& calls) {
    calls[callNames::system::proxySettings] = [](CallContext& call) {
        return Reply::success(call.world.polledState().proxySettings());
    };
    calls[callNames::system::wifiInterface] = [](CallContext& call) {
        return Reply::success(wiFiDescription(call.world.polledState().wiFi));
    };
    calls[callNames::system::bluetoothPairedDevices] = [](CallContext& call) {
        return Reply::success(bluetoothDescriptions(call.world.polledState()));
    };
}

void addAuthorizedCalls(CallTable& calls) {
    calls[callNames::system::focusAuthorization] = [](CallContext& call) {
        return Reply::success(permissionStatusValue(callerDecision(call, AskedPermission::focusStatus)));
    };
    // An application the person has not allowed learns nothing of the Focus.
    calls[callNames::system::focusStatus] = [](CallContext& call) {
        if (callerDecision(call, AskedPermission::focusStatus) != PermissionDecision::authorized) return Reply::success();
        return Reply::success(json{{"isFocused", call.world.polledState().isFocusOn}});
    };
    calls[callNames::system::requestAuthorization] = [](CallContext& call) {
        const auto permission = namedIn<AskedPermission>(kAskedPermissionNames, call.args.at("permission").get<std::string>());
        if (!permission) throw std::invalid_argument("no permission " + call.args.at("permission").dump());
        const std::string bundleIdentifier = callerBundleIdentifier(call);
        const PermissionDecision decision = call.world.permissionDecision(*permission, bundleIdentifier);
        if (decision == PermissionDecision::notDetermined) call.world.promptForPermission(*permission, bundleIdentifier);
        return Reply::success(permissionStatusValue(decision));
    };
    calls[callNames::system::locationAuthorization] = [](CallContext& call) {
        return Reply::success(permissionStatusValue(callerDecision(call, AskedPermission::location)));
    };
    // Where the Mac is, for an application allowed to know: null while the service fails to find it.
    calls[callNames::system::location] = [](CallContext& call) {
        if (callerDecision(call, AskedPermission::location) != PermissionDecision::authorized) {
            return Reply::failure(kIllegalArgument, "not authorized to locate");
        }
        return Reply::success(locationDescription(call.world.location()));
    };
}

void addPolledControlCalls(CallTable& calls) {
    calls[callNames::control::setAudioOutput] = [](CallContext& call) {
        call.world.polledState().setAudioOutput(optionalTextIn(call.args.at("name"), "name"));
        return Reply::success();
    };
    calls[callNames::control::setMicrophoneInUse] = [](CallContext& call) {
        call.world.polledState().setMicrophoneInUse(flagIn(call.args.at("on"), "on"));
        return Reply::success();
    };
    calls[callNames::control::setCameraInUse] = [](CallContext& call) {
        call.world.polledState().setCameraInUse(flagIn(call.args.at("on"), "on"));
        return Reply::success();
    };
    calls[callNames::control::setVPN] = [](CallContext& call) {
        call.world.polledState().vpnInterface = optionalTextIn(call.args.at("interface"), "interface");
        return Reply::success();
    };
    calls[callNames::control::setWiFi] = [](CallContext& call) {
        call.world.polledState().wiFi = wiFiIn(call.args.at("wifi"));
        return Reply::success();
    };
    calls[callNames::control::setBluetoothDevice] = [](CallContext& call) {
        const json& connected = call.args.at("connected");
        call.world.polledState().setBluetoothDevice(
            call.args.at("name").get<std::string>(),
            connected.is_null() ? std::nullopt : std::optional(flagIn(connected, "connected")));
        return Reply::success();
    };
    calls[callNames::control::setLocation] = [](CallContext& call) {
        call.world.setLocation(locationIn(call.args.at("location")));
        return Reply::success();
    };
}

}  // namespace

void addPolledSystemCalls(CallTable& calls) {
    addAudioCalls(calls);
    addCameraCalls(calls);
    addNetworkAndDeviceCalls(calls);
    addAuthorizedCalls(calls);
    addPolledControlCalls(calls);
}

json describePolledSystemState(const World& world) {
    const PolledSystemState& state = world.polledState();
    return json::array({
        json::array({"audioOutput", optionalText(state.audioOutputName())}),
        json::array({"microphoneInUse", state.isMicrophoneInUse()}),
        json::array({"cameraInUse", state.isCameraInUse()}),
        json::array({"vpnInterface", optionalText(state.vpnInterface)}),
        json::array({"wifi", wiFiDescription(state.wiFi)}),
        json::array({"bluetoothDevices", bluetoothDescriptions(state)}),
        json::array({"location", locationDescription(world.location())}),
        json::array({"authorizations", permissionDecisionDescriptions(world)}),
    });
}

void loadPolledSystemStateFrom(World& world, const json& scenario) {
    PolledSystemState& state = world.polledState();
    if (scenario.contains("audioOutput")) state.setAudioOutput(optionalTextIn(scenario.at("audioOutput"), "audioOutput"));
    if (scenario.contains("microphoneInUse")) state.setMicrophoneInUse(flagIn(scenario.at("microphoneInUse"), "microphoneInUse"));
    if (scenario.contains("cameraInUse")) state.setCameraInUse(flagIn(scenario.at("cameraInUse"), "cameraInUse"));
    if (scenario.contains("vpnInterface")) state.vpnInterface = optionalTextIn(scenario.at("vpnInterface"), "vpnInterface");
    if (scenario.contains("wifi")) state.wiFi = wiFiIn(scenario.at("wifi"));
    if (scenario.contains("bluetoothDevices")) state.bluetoothDevices = bluetoothDevicesIn(scenario.at("bluetoothDevices"));
    if (scenario.contains("location")) world.setLocation(locationIn(scenario.at("location")));
    if (scenario.contains("authorizations")) loadPermissionDecisionsFrom(world, scenario.at("authorizations"));
}

}  // namespace vell::sim
