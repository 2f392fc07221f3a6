#pragma once

#include "Platform/Concurrency/PassthroughSubject.h"
#include "Platform/System/PowerSources.h"
#include "Simulator/Link/Link.h"

namespace vell {

// The simulated Mac's power sources, reached through a link; their changes reach every notification source made.
class SimulatedPowerSources final : public PowerSources {
public:
    explicit SimulatedPowerSources(sim::Link& link);
    ~SimulatedPowerSources() override;
    SimulatedPowerSources(const SimulatedPowerSources&) = delete;
    SimulatedPowerSources& operator=(const SimulatedPowerSources&) = delete;

    std::optional<PlistArray> sourceDescriptions() override;
    std::optional<Subscription> notifyChanges(std::function<void()> changed) override;

private:
    sim::Link& link_;
    PassthroughSubject<std::monostate> changes_;
    sim::Link::PushHandlerId changesHandler_;
};

}  // namespace vell
