#pragma once

#include "Platform/PlatformBinding.h"
#include "Platform/Workspace/Workspace.h"
#include "Shared/WindowServer/Bridging.h"
#include "tests/Simulator/SimulatedMacFixture.h"
#include "tests/Support/StandardDefaults.h"
#include "tests/Vell/Items/Support/ItemReaderOver.h"

#include <optional>
#include <string>

namespace vell::test {

// A simulated Mac with the item model bound to it, an item reader over it, and no settings.
class ItemModelTest : public sim::test::SimulatedMacTest {
protected:
    // An application as the workspace lists it; an empty bundle path gives the default one.
    sim::Pid launchApplication(const std::string& bundleIdentifier, const std::string& name,
                               const std::string& bundlePath = "", std::optional<sim::Pid> pid = std::nullopt) {
        sim::ApplicationDescription description;
        description.bundleIdentifier = bundleIdentifier;
        description.name = name;
        description.bundlePath = bundlePath;
        description.pid = pid;
        return world.launch(description);
    }

    FreshStandardDefaults standardDefaults;
    UserDefaults& defaults = standardDefaults.defaults();
    Bridging bridging{platform.windowServer()};
    Workspace& workspace = platform.workspace();
    PlatformBinding binding{platform};
    Pellis::Connection itemService{DiagnosticLogger::shared()};
    MenuBarItemReader reader = itemReaderOver(platform, itemService, defaults);
};

}  // namespace vell::test
