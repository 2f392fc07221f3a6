#pragma once

#include "Platform/Concurrency/Observable.h"
#include "Platform/Concurrency/Subscription.h"
#include "Platform/Concurrency/TaskSet.h"
#include "Platform/System/PowerSources.h"
#include "Shared/Diagnostics/DiagLog.h"
#include "Vell/Automation/PowerState.h"

#include <optional>

namespace vell {

// Watches the machine's power sources and publishes their `PowerState`: after each change the power-source
// notification reports and, in case one goes unreported or the notification cannot be had, every 60 seconds.
// Started once and never stopped; destroying it removes the notification and the timer. Logs under
// "PowerSourceMonitor". Main thread only.
class PowerSourceMonitor {
public:
    explicit PowerSourceMonitor(PowerSources& powerSources);
    PowerSourceMonitor(const PowerSourceMonitor&) = delete;
    PowerSourceMonitor& operator=(const PowerSourceMonitor&) = delete;

    // The latest reading, the one at creation first; told only of readings that differ from it.
    const Observable<PowerState>& state() const { return state_; }

    // Installs the notification and the safety timer and reads once; nothing once either is installed.
    void start();
    // Reads the power state now and publishes it when it changed.
    void refresh();

    // The power state now; the default one when the sources cannot be read.
    static PowerState currentState(PowerSources& powerSources);

private:
    // Hands a refresh to the main actor as a new task, which is cancelled when the monitor goes.
    void refreshInNewTask();

    PowerSources& powerSources_;
    const DiagLog diagLog_{"PowerSourceMonitor"};
    Observable<PowerState> state_;
    std::optional<Subscription> runLoopSource_;
    std::optional<Subscription> safetyTimer_;
    TaskSet refreshes_;
};

}  // namespace vell
