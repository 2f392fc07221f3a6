/*
 * Fetches the paired Bluetooth devices and reads them leniently: a missing or mistyped field is
 * tolerated, while a failed call or a malformed list gives no value.
 */
#include "Platform/Simulated/System/SimulatedBluetooth.h"

#include "Simulator/Protocol/CallNames.h"

namespace vell {

std::optional<std::vector<PairedBluetoothDevice>> SimulatedBluetooth::pairedDevices() {
    const sim::Reply reply = link_.call(sim::callNames::system::bluetoothPairedDevices);
    // An empty array passes and gives an empty list, which differs from no value.
    if (!reply.ok() || !reply.result.is_array()) return std::nullopt;
    std::vector<PairedBluetoothDevice> devices;
    for (const nlohmann::json& device : reply.result) {
        // Anything but a device in the list makes it no list of devices.
        if (!device.is_object()) return std::nullopt;
        const auto name = device.find("name");
        const auto connected = device.find("connected");
        // An object without either field becomes an unnamed device that is not connected.
        devices.push_back(PairedBluetoothDevice{
            .name = name != device.end() && name->is_string() ? std::optional(name->get<std::string>()) : std::nullopt,
            .isConnected = connected != device.end() && connected->is_boolean() && connected->get<bool>(),
        });
    }
    return devices;
}

}  // namespace vell
