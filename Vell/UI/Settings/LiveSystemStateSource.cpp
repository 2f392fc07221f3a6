#include "Vell/UI/Settings/LiveSystemStateSource.h"

#include "Vell/Automation/EnergyModeMonitor.h"
#include "Vell/Automation/LocationProvider.h"
#include "Vell/Automation/SystemStateMonitor.h"

namespace vell {

Task<SystemState> MonitorLiveSystemStateSource::refreshLiveState() {
    return SystemStateMonitor::refreshLiveState(monitor_.dependencies(), flags_);
}

void MonitorLiveSystemStateSource::ensureLocationProvider() { monitor_.ensureLocationProvider(); }

// Without a provider yet, a manager made only to read the permission.
LocationAuthorizationStatus MonitorLiveSystemStateSource::locationPermission() {
    if (LocationProvider* provider = monitor_.locationProvider()) return provider->manager().authorizationStatus();
    return monitor_.dependencies().locationServices.makeManager()->authorizationStatus();
}

std::optional<LocationCoordinate> MonitorLiveSystemStateSource::currentLocation() {
    LocationProvider* provider = monitor_.locationProvider();
    return provider ? provider->currentLocation() : std::nullopt;
}

bool MonitorLiveSystemStateSource::supportsHighPowerMode() {
    return EnergyModeMonitor::supportsHighPowerMode(monitor_.dependencies().dynamicStore);
}

}  // namespace vell
