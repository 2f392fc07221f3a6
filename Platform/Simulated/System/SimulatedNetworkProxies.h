#pragma once

#include "Platform/System/NetworkProxies.h"
#include "Simulator/Link/Link.h"

namespace vell {

// The simulated Mac's proxy settings, reached through a link.
class SimulatedNetworkProxies final : public NetworkProxies {
public:
    explicit SimulatedNetworkProxies(sim::Link& link) : link_(link) {}

    std::optional<PlistValue> copySystemProxySettings() override;

private:
    sim::Link& link_;
};

}  // namespace vell
