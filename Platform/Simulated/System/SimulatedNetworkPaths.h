#pragma once

#include "Platform/System/NetworkPaths.h"
#include "Simulator/Link/Link.h"

namespace vell {

// The simulated Mac's network reachability and paths, reached through a link; each path monitor hears the path
// changes the Mac announces.
class SimulatedNetworkPaths final : public NetworkPaths {
public:
    explicit SimulatedNetworkPaths(sim::Link& link);

    std::optional<std::uint32_t> reachabilityFlagsOfAnyAddress() override;
    std::unique_ptr<NetworkPathMonitor> makePathMonitor() override;

private:
    sim::Link& link_;
};

}  // namespace vell
