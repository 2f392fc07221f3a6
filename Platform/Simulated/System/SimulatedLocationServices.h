#pragma once

#include "Platform/System/Location.h"
#include "Simulator/Link/Link.h"

namespace vell {

// The simulated Mac's location service, reached through a link. Its managers hear where the Mac is found and
// the person's decisions as the Mac announces them; the Mac finds its place exactly, whatever accuracy is asked.
class SimulatedLocationServices final : public LocationServices {
public:
    explicit SimulatedLocationServices(sim::Link& link);

    std::unique_ptr<LocationManager> makeManager() override;

private:
    sim::Link& link_;
};

}  // namespace vell
