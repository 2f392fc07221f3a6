/*
 * Answers by forwarding to the triggers' monitor, its dependencies or a static helper, and keeps
 * no results of its own. Both location getters look for the monitor's provider first, which
 * ensureLocationProvider asks the monitor to make.
 */
#include "Vell/UI/Settings/LiveSystemStateSource.h"

#include "Platform/Concurrency/MainActor.h"
#include "Vell/Automation/EnergyModeMonitor.h"
#include "Vell/Automation/LocationProvider.h"
#include "Vell/Automation/SystemStateMonitor.h"

namespace vell {

Task<SystemState> MonitorLiveSystemStateSource::refreshLiveState() {
    // This is a plain function that returns a task, not a coroutine, so the thread check runs at
    // the call and not at the first await.
    requireMainActor();
    return SystemStateMonitor::refreshLiveState(monitor_.dependencies(), flags_);
}

void MonitorLiveSystemStateSource::ensureLocationProvider() {
    requireMainActor();
    monitor_.ensureLocationProvider();
}

// Without a provider yet, a manager made only to read the permission.
LocationAuthorizationStatus MonitorLiveSystemStateSource::locationPermission() {
    requireMainActor();
    if (LocationProvider* provider = monitor_.locationProvider()) return provider->manager().authorizationStatus();
    // The temporary manager lives to the end of this statement, long enough to be asked.
    return monitor_.dependencies().locationServices.makeManager()->authorizationStatus();
}

std::optional<LocationCoordinate> MonitorLiveSystemStateSource::currentLocation() {
    requireMainActor();
    LocationProvider* provider = monitor_.locationProvider();
    return provider ? provider->currentLocation() : std::nullopt;
}

bool MonitorLiveSystemStateSource::supportsHighPowerMode() {
    requireMainActor();
    return EnergyModeMonitor::supportsHighPowerMode(monitor_.dependencies().dynamicStore);
}

}  // namespace vell
