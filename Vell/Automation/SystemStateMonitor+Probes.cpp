/*
 * These probes read the machine through the interfaces handed to them and turn the answers into
 * plain values. They keep no state of the monitor's, which lets the blocking ones run on worker
 * threads. A failed or missing answer isn't reported as an error: it becomes false, no value or an
 * empty collection, so callers can't tell a failure from a real absence. collectPolledSample joins
 * the switchable probes into one sample; the others are called separately.
 */
#include "Vell/Automation/SystemStateMonitor.h"

#include "Platform/Files/UserFolders.h"
#include "Vell/Automation/FocusAssertions.h"
#include "Vell/ItemManager/Common/DisplayNameOrder.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <string_view>

namespace vell {

namespace {

constexpr std::uint32_t kHardwareObjectIDBytes = 4;

// A device list as the hardware gives it: one size query, then one data query of that size; empty on any failure.
template <class Hardware>
std::vector<HardwareObjectID> readHardwareList(Hardware& hardware) {
    const HardwareRead<std::uint32_t> size = hardware.deviceListSize();
    // The size is in bytes, so anything below 4 holds no whole identifier and the second query is
    // skipped; 12 bytes make room for three.
    if (!size.succeeded() || size.value / kHardwareObjectIDBytes == 0) return {};
    HardwareRead<std::vector<HardwareObjectID>> list = hardware.deviceList(size.value);
    return list.succeeded() ? std::move(list.value) : std::vector<HardwareObjectID>{};
}

std::vector<HardwareObjectID> readInputStreams(AudioHardware& audio, HardwareObjectID device) {
    const HardwareRead<std::uint32_t> size = audio.inputStreamListSize(device);
    if (!size.succeeded() || size.value / kHardwareObjectIDBytes == 0) return {};
    HardwareRead<std::vector<HardwareObjectID>> list = audio.inputStreamList(device, size.value);
    return list.succeeded() ? std::move(list.value) : std::vector<HardwareObjectID>{};
}

// A failed read counts as "not running", so one unreadable device doesn't hide another that is in
// use.
bool isTrueRead(const HardwareRead<std::uint32_t>& read) { return read.succeeded() && read.value != 0; }

}  // namespace

SystemStateMonitor::PolledSample SystemStateMonitor::collectPolledSample(const Dependencies& dependencies,
                                                                         PolledSwitches switches) {
    // A probe whose switch is off isn't called at all, and its field keeps the default.
    PolledSample sample;
    if (switches.audioOutput) sample.audioOutputDeviceName = currentAudioOutputDeviceName(dependencies.audioHardware);
    if (switches.vpn) sample.isVPNActive = detectVPN(dependencies.networkProxies);
    if (switches.wifiSSID) sample.wifiSSID = dependencies.wiFi.ssidOfDefaultInterface();
    if (switches.focusMode) sample.isFocusActive = isFocusActive(dependencies.focusStatusCenter);
    if (switches.recordingDevices) {
        sample.isCameraInUse = detectCameraInUse(dependencies.cameraHardware);
        sample.isMicrophoneInUse = detectMicrophoneInUse(dependencies.audioHardware);
    }
    return sample;
}

std::optional<std::string> SystemStateMonitor::currentAudioOutputDeviceName(AudioHardware& audio) {
    const HardwareRead<HardwareObjectID> device = audio.defaultOutputDevice();
    // A successful read can still give object 0, which stands for no device, so it is ruled out
    // before the name is requested.
    if (!device.succeeded() || device.value == 0) return std::nullopt;
    HardwareRead<std::optional<std::string>> name = audio.objectName(device.value);
    return name.succeeded() ? std::move(name.value) : std::nullopt;
}

bool SystemStateMonitor::detectVPN(NetworkProxies& proxies) {
    static constexpr std::array<std::string_view, 5> kVPNInterfaceMarks = {"tap", "tun", "ppp", "ipsec", "utun"};
    const auto settings = proxies.copySystemProxySettings();
    const auto* dictionary = settings ? settings->getIf<PlistDictionary>() : nullptr;
    if (!dictionary) return false;
    const auto scoped = dictionary->find("__SCOPED__");
    const auto* interfaces = scoped == dictionary->end() ? nullptr : scoped->second.getIf<PlistDictionary>();
    if (!interfaces) return false;
    // The keys of the scoped dictionary are interface names, and a mark may stand anywhere in
    // them: "utun3" counts as a VPN, "en0" doesn't. One such interface is enough.
    return std::ranges::any_of(*interfaces, [](const auto& entry) {
        return std::ranges::any_of(kVPNInterfaceMarks,
                                   [&](std::string_view mark) { return entry.first.find(mark) != std::string::npos; });
    });
}

bool SystemStateMonitor::isFocusActive(FocusStatusCenter& focusStatus) {
    if (focusStatus.authorizationStatus() == FocusAuthorizationStatus::authorized) {
        // The system's answer is used only with permission and when it gives one. Otherwise,
        // including while the user hasn't decided, the focus assertions under the home directory
        // decide.
        if (const auto focused = focusStatus.isFocused()) return *focused;
    }
    return readFocusAssertions(homeDirectory());
}

bool SystemStateMonitor::detectCameraInUse(CameraHardware& cameras) {
    return std::ranges::any_of(readHardwareList(cameras),
                               [&](HardwareObjectID camera) { return isTrueRead(cameras.isRunningSomewhere(camera)); });
}

bool SystemStateMonitor::detectMicrophoneInUse(AudioHardware& audio) {
    // A device without input streams adds nothing, since any_of over an empty list is false. The
    // search ends at the first active stream.
    return std::ranges::any_of(readHardwareList(audio), [&](HardwareObjectID device) {
        return std::ranges::any_of(readInputStreams(audio, device),
                                   [&](HardwareObjectID stream) { return isTrueRead(audio.streamIsActive(stream)); });
    });
}

std::set<std::string> SystemStateMonitor::listConnectedBluetoothDevices(Bluetooth& bluetooth) {
    std::set<std::string> names;
    // When the paired devices can't be read, value_or gives an empty list. The result is a set, so
    // two connected devices of the same name appear once.
    for (const PairedBluetoothDevice& device : bluetooth.pairedDevices().value_or(std::vector<PairedBluetoothDevice>{})) {
        if (device.isConnected && device.name && !device.name->empty()) names.insert(*device.name);
    }
    return names;
}

std::vector<SystemStateMonitor::PairedDevice> SystemStateMonitor::pairedBluetoothDevices(Bluetooth& bluetooth) {
    std::vector<PairedDevice> paired;
    for (const PairedBluetoothDevice& device : bluetooth.pairedDevices().value_or(std::vector<PairedBluetoothDevice>{})) {
        if (!device.name || device.name->empty()) continue;
        // Names are unique in the result, and the first device of a name decides whether it is
        // shown as connected.
        if (std::ranges::find(paired, *device.name, &PairedDevice::name) != paired.end()) continue;
        paired.push_back(PairedDevice{.name = *device.name, .isConnected = device.isConnected});
    }
    // Connected devices come first, then names in order without regard to case. The sort is
    // stable, so names that compare equal keep the order of the pairing list.
    std::ranges::stable_sort(paired, [](const PairedDevice& left, const PairedDevice& right) {
        if (left.isConnected != right.isConnected) return left.isConnected;
        return precedesCaseInsensitively(left.name, right.name);
    });
    return paired;
}

void SystemStateMonitor::requestFocusAuthorizationIfNeeded(FocusStatusCenter& focusStatus) {
    if (focusStatus.authorizationStatus() != FocusAuthorizationStatus::notDetermined) return;
    // The answer is ignored here because isFocusActive asks for the authorization status anew each
    // time it runs.
    focusStatus.requestAuthorization([](FocusAuthorizationStatus) {});
}

bool SystemStateMonitor::hasExternalDisplay(Screens& screens) {
    for (const Screen& screen : screens.screens()) {
        // A screen without a display number tells nothing of its display.
        if (screen.displayID != 0 && !screens.isBuiltInDisplay(screen.displayID)) return true;
    }
    return false;
}

bool SystemStateMonitor::isNetworkReachable(NetworkPaths& networkPaths) {
    constexpr std::uint32_t kReachable = 2;
    constexpr std::uint32_t kConnectionRequired = 4;
    const auto flags = networkPaths.reachabilityFlagsOfAnyAddress();
    // Reachable alone, flags 2, counts as connected; flags 6 also carry the connection-required
    // bit and don't, as a connection would first have to be made. Without flags the answer is
    // false.
    return flags && (*flags & kReachable) != 0 && (*flags & kConnectionRequired) == 0;
}

std::unordered_set<MountedVolume> SystemStateMonitor::listMountedVolumes(Volumes& volumes) {
    const auto mountPoints = volumes.mountPoints();
    if (!mountPoints) return {};
    std::unordered_set<MountedVolume> listed;
    for (const std::string& mountPoint : *mountPoints) {
        const auto values = volumes.resourceValues(mountPoint);
        if (!values) continue;
        // These values are optional, and comparing with false or true makes an unknown one count
        // as neither: a volume that doesn't say whether it is local isn't taken for a network
        // volume.
        const bool isNetwork = values->isLocal == false;
        const bool isRemovable = values->isRemovable == true || values->isEjectable == true;
        const bool isNotInternal = values->isInternal == false;
        // Leaves out volumes with none of the three marks, such as a fixed internal disk. A local
        // disk reported as not internal stays in even when it is neither removable nor ejectable.
        if (!isNetwork && !isRemovable && !isNotInternal) continue;
        // Without a volume name the last part of the mount point serves, so "/Volumes/Backup" is
        // listed as "Backup"; a missing identifier becomes empty text.
        listed.insert(MountedVolume{
            .name = values->name.value_or(std::filesystem::path(mountPoint).filename().string()),
            .uuid = values->uuid.value_or(""),
            .isRemovable = isRemovable,
            .isNetwork = isNetwork,
        });
    }
    return listed;
}

}  // namespace vell
