#pragma once

#include "Vell/Items/SourcePIDSeed.h"
#include "tests/Vell/Items/ItemModelFixture.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace vell::test {

// A simulated Mac with Control Center and one source application running, the item model bound to it, and a
// Control Center window standing for an item of that application.
class SourcePIDSeedTest : public ItemModelTest {
protected:
    // Quits the process and starts it again under the same identifier a second later.
    void relaunch(sim::Pid pid) {
        const sim::Process process = *world.process(pid);
        world.quit(pid);
        time.advance(std::chrono::seconds(1));
        launchApplication(process.bundleIdentifier, process.name, process.bundlePath, pid);
    }

    ProcessGeneration generationOf(sim::Pid pid) {
        const auto application = workspace.runningApplication(pid);
        EXPECT_TRUE(application) << "no running application " << pid;
        return application ? ProcessGeneration{pid, application->launchDate} : ProcessGeneration{};
    }

    static WallInstant now() { return WallClock::now(); }

    // A generic Control Center item's window: 30 by 22 points at the top of the screen.
    WindowInfo controlCenterWindow(WindowID windowID = 101) const {
        return WindowInfo{.windowID = windowID,
                          .ownerPID = controlCenter,
                          .bounds = makeRect(1200, 0, 30, 22),
                          .layer = 25,
                          .title = "Item-0",
                          .ownerName = "Control Center",
                          .isOnScreen = true};
    }

    // The seed an item cache pass would record now for the window on behalf of `sourcePID`.
    SourcePIDSeed confirmedSeed(const WindowInfo& window, sim::Pid sourcePID) {
        const auto source = SourceProcessIdentity::forPID(workspace, sourcePID);
        EXPECT_TRUE(source) << "no running application " << sourcePID;
        return SourcePIDSeed{window.windowID,
                             generationOf(window.ownerPID),
                             SourcePIDWindowFingerprint::forWindow(window).value(),
                             source->generation,
                             source->bundleIdentifier,
                             source->processName,
                             now()};
    }

    // The source process that restoring `seed` into a single unresolved `window` gives.
    std::optional<ProcessID> restoredSourcePID(const SourcePIDSeed& seed, const WindowInfo& window) {
        const auto controlCenterNow = ProcessGeneration::currentControlCenter(workspace);
        if (!controlCenterNow) return std::nullopt;
        std::vector<std::optional<ProcessID>> sourcePIDs(1);
        SourcePIDSeed::restoreSourcePIDs({{window.windowID, seed}}, sourcePIDs, std::span(&window, 1),
                                         *controlCenterNow, now(), runningIdentities(workspace),
                                         SourcePIDSeed::kMaximumAge);
        return sourcePIDs.front();
    }

    sim::Pid controlCenter = launchApplication("com.apple.controlcenter", "Control Center");
    sim::Pid weather = launchApplication("com.example.weather", "Weather");
};

// An identity provider over the workspace that counts its lookups by process identifier.
struct CountingIdentityProvider {
    Workspace& workspace;
    std::map<ProcessID, int> lookups;

    SourceProcessIdentityProvider provider() {
        return [this](ProcessID pid) {
            ++lookups[pid];
            return SourceProcessIdentity::forPID(workspace, pid);
        };
    }
};

}  // namespace vell::test
