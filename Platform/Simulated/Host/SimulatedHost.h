#pragma once

#include "Platform/Host/Host.h"
#include "Simulator/Link/Link.h"

namespace vell {

// The simulated Mac's model and system version, reached through a link; the user is this machine's own.
class SimulatedHost final : public Host {
public:
    explicit SimulatedHost(sim::Link& link) : link_(link) {}

    std::optional<std::string> hardwareModel() override;
    std::string operatingSystemVersionString() override;
    UserAccount currentUser() override { return UserAccount::current(); }

private:
    sim::Link& link_;
};

}  // namespace vell
