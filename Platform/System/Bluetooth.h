#pragma once

#include <optional>
#include <string>
#include <vector>

namespace vell {

// One device paired with this Mac, as IOBluetooth reports it.
struct PairedBluetoothDevice {
    std::optional<std::string> name;
    bool isConnected = false;

    bool operator==(const PairedBluetoothDevice&) const = default;
};

// IOBluetooth's devices. Blocking: ask off the main thread.
class Bluetooth {
public:
    virtual ~Bluetooth() = default;

    // IOBluetoothDevice.pairedDevices in the system's order; none when the system gives no list, or one that is
    // not of Bluetooth devices.
    virtual std::optional<std::vector<PairedBluetoothDevice>> pairedDevices() = 0;
};

}  // namespace vell
