#pragma once

#include "Simulator/Service/LocalLink.h"
#include "Simulator/Service/WorldService.h"
#include "tests/Simulator/WorldFixture.h"

#include <unistd.h>

namespace vell::sim::test {

// A simulated MacBook in this process, and Vell connected to it the way the application connects: as a process
// of its own with this process's identifier. Pushes (tapped events, notifications) run on the test's loop.
class SimulatedMacTest : public WorldTest {
protected:
    DisplayID builtIn = world.attachDisplay(macBookDisplay());
    WorldService service{world};
    LocalLink vell{service, loop, ProcessIdentity::current("com.dravik.Vell", "Vell", ActivationPolicy::accessory)};

    static Pid vellPid() { return getpid(); }
};

}  // namespace vell::sim::test
