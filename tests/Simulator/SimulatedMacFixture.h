#pragma once

#include "Platform/Screens/Screens.h"
#include "Platform/Simulated/SimulatedPlatform.h"
#include "Simulator/Service/LocalLink.h"
#include "Simulator/Service/WorldService.h"
#include "tests/Simulator/WorldFixture.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <memory>

namespace vell::sim::test {

// A simulated MacBook in this process, and Vell's platform on it, connected the way the application connects:
// as a process of its own with this process's identifier. Pushes (tapped events, notifications) run on the
// test's loop. Tests of the system bind `platform` (PlatformBinding) where the code under test reads it so.
class SimulatedMacTest : public WorldTest {
protected:
    DisplayID builtIn = world.attachDisplay(macBookDisplay());
    WorldService service{world};
    SimulatedPlatform platform{std::make_unique<LocalLink>(service, loop, vellIdentity())};
    // The platform's link, for the tests that talk to the simulator or make facilities of their own.
    Link& vell = platform.link();

    // The platform's screen of the display.
    vell::Screen screenOf(DisplayID display) {
        for (const vell::Screen& screen : platform.screens().screens()) {
            if (screen.displayID == display) return screen;
        }
        ADD_FAILURE() << "no screen for display " << display;
        return {};
    }

    static Pid vellPid() { return getpid(); }
    // Vell's bundle registers the "vell" URL scheme.
    static ProcessIdentity vellIdentity() {
        ProcessIdentity identity = ProcessIdentity::current("com.dravik.Vell", "Vell", ActivationPolicy::accessory);
        identity.urlSchemes = {"vell"};
        return identity;
    }
};

}  // namespace vell::sim::test
