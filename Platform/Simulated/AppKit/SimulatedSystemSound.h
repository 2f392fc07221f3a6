#pragma once

#include "Platform/AppKit/SystemSound.h"
#include "Simulator/Link/Link.h"

namespace vell {

// The alert sound of the simulated Mac, which keeps each beep under the process that played it.
class SimulatedSystemSound final : public SystemSound {
public:
    explicit SimulatedSystemSound(sim::Link& link) : link_(link) {}

    void beep() override;

private:
    sim::Link& link_;
};

}  // namespace vell
