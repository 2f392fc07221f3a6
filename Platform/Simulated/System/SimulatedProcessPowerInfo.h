/*
 * Declares a source of power and thermal state that pairs each kind of change with a subject and
 * the push handler feeding it. The link is borrowed and must outlive the object, whose destructor
 * uses it.
 */
#pragma once

#include "Platform/Concurrency/PassthroughSubject.h"
#include "Platform/System/ProcessPowerInfo.h"
#include "Simulator/Link/Link.h"

namespace vell {

// The simulated Mac's Low Power Mode and thermal state, reached through a link, with their changes.
class SimulatedProcessPowerInfo final : public ProcessPowerInfo {
public:
    explicit SimulatedProcessPowerInfo(sim::Link& link);
    ~SimulatedProcessPowerInfo() override;
    // Not copyable, since the push handlers capture this and a copy would hold the same handler
    // ids.
    SimulatedProcessPowerInfo(const SimulatedProcessPowerInfo&) = delete;
    SimulatedProcessPowerInfo& operator=(const SimulatedProcessPowerInfo&) = delete;

    bool isLowPowerModeEnabled() override;
    ThermalState thermalState() override;
    Publisher<std::monostate> powerStateChanges() override { return powerStateChanges_.publisher(); }
    Publisher<std::monostate> thermalStateChanges() override { return thermalStateChanges_.publisher(); }

private:
    sim::Link& link_;
    // Declared before its handler id, so the subject exists by the time a push can be sent into
    // it.
    PassthroughSubject<std::monostate> powerStateChanges_;
    sim::Link::PushHandlerId powerStateHandler_;
    PassthroughSubject<std::monostate> thermalStateChanges_;
    sim::Link::PushHandlerId thermalStateHandler_;
};

}  // namespace vell
