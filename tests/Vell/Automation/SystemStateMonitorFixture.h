#pragma once

#include "Platform/PlatformBinding.h"
#include "Vell/Automation/FeatureFlags/TriggerFeatureFlagsManager.h"
#include "Vell/Automation/SystemStateMonitor.h"
#include "tests/Simulator/SimulatedMacFixture.h"
#include "tests/Support/StandardDefaults.h"

#include <memory>
#include <set>
#include <string>

namespace vell::test {

// A monitor on the simulated Mac with flags of its own, both made by each test when it wants them.
class SystemStateMonitorFixture : public sim::test::SimulatedMacTest {
protected:
    void startMonitor(std::set<std::string> enabled) {
        flags = std::make_unique<TriggerFeatureFlagsManager>(standardDefaults.defaults());
        flags->setEnabledRawValues(std::move(enabled));
        monitor = std::make_unique<SystemStateMonitor>(SystemStateMonitor::Dependencies::of(platform));
        monitor->start(*flags);
        settle();
    }
    SystemState state() const { return monitor->state().get(); }

    FreshStandardDefaults standardDefaults;
    PlatformBinding binding{platform};
    std::unique_ptr<TriggerFeatureFlagsManager> flags;
    std::unique_ptr<SystemStateMonitor> monitor;
};

}  // namespace vell::test
