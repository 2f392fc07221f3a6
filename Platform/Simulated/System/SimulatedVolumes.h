#pragma once

#include "Platform/System/Volumes.h"
#include "Simulator/Link/Link.h"

namespace vell {

// The simulated Mac's mounted volumes, reached through a link.
class SimulatedVolumes final : public Volumes {
public:
    explicit SimulatedVolumes(sim::Link& link) : link_(link) {}

    std::optional<std::vector<std::string>> mountPoints() override;
    std::optional<VolumeResourceValues> resourceValues(const std::string& mountPoint) override;

private:
    sim::Link& link_;
};

}  // namespace vell
