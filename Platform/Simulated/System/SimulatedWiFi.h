#pragma once

#include "Platform/System/WiFi.h"
#include "Simulator/Link/Link.h"

namespace vell {

// The simulated Mac's Wi-Fi interface, reached through a link.
class SimulatedWiFi final : public WiFi {
public:
    explicit SimulatedWiFi(sim::Link& link) : link_(link) {}

    std::optional<std::string> ssidOfDefaultInterface() override;

private:
    sim::Link& link_;
};

}  // namespace vell
