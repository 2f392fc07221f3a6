#pragma once

#include "Platform/Concurrency/Task.h"
#include "Platform/System/Location.h"
#include "Vell/Automation/SystemState.h"

#include <optional>

namespace vell {

class SystemStateMonitor;
class TriggerFeatureFlagsManager;

// Where the Developer pane's read-out gets its fresh snapshots and the location it shows. Main thread only.
class LiveSystemStateSource {
public:
    virtual ~LiveSystemStateSource() = default;

    // A whole snapshot sampled now, as the enabled trigger sources allow.
    virtual Task<SystemState> refreshLiveState() = 0;
    // Makes the location provider once, asking for the permission when the person never decided.
    virtual void ensureLocationProvider() = 0;
    virtual LocationAuthorizationStatus locationPermission() = 0;
    // The location provider's latest fix; none without a provider or a fix.
    virtual std::optional<LocationCoordinate> currentLocation() = 0;
    virtual bool supportsHighPowerMode() = 0;
};

// The triggers' own system-state monitor and flags as the source; both must outlive it.
class MonitorLiveSystemStateSource final : public LiveSystemStateSource {
public:
    MonitorLiveSystemStateSource(SystemStateMonitor& monitor, const TriggerFeatureFlagsManager& flags)
        : monitor_(monitor), flags_(flags) {}

    Task<SystemState> refreshLiveState() override;
    void ensureLocationProvider() override;
    LocationAuthorizationStatus locationPermission() override;
    std::optional<LocationCoordinate> currentLocation() override;
    bool supportsHighPowerMode() override;

private:
    SystemStateMonitor& monitor_;
    const TriggerFeatureFlagsManager& flags_;
};

}  // namespace vell
