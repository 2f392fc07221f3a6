#pragma once

#include "Platform/System/Bluetooth.h"
#include "Simulator/Link/Link.h"

namespace vell {

// The simulated Mac's paired Bluetooth devices, reached through a link.
class SimulatedBluetooth final : public Bluetooth {
public:
    explicit SimulatedBluetooth(sim::Link& link) : link_(link) {}

    std::optional<std::vector<PairedBluetoothDevice>> pairedDevices() override;

private:
    sim::Link& link_;
};

}  // namespace vell
