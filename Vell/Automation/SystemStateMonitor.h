#pragma once

#include "Platform/Concurrency/Observable.h"
#include "Vell/Automation/SystemState.h"

namespace vell {

// The snapshot of the system conditions triggers are evaluated against, published: a subscriber gets the current
// value, then every new one. This form publishes the snapshot it starts with; nothing watches the system yet.
// Main thread only.
class SystemStateMonitor {
public:
    SystemStateMonitor() = default;
    SystemStateMonitor(const SystemStateMonitor&) = delete;
    SystemStateMonitor& operator=(const SystemStateMonitor&) = delete;

    const Observable<SystemState>& state() const { return state_; }

private:
    Observable<SystemState> state_{SystemState{}};
};

}  // namespace vell
