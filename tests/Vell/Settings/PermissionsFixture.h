#pragma once

#include "Platform/Bundle/StringCatalog.h"
#include "Platform/PlatformBinding.h"
#include "Shared/WindowServer/Bridging.h"
#include "Vell/Foundation/ScreenCapture.h"
#include "Vell/Foundation/WindowCapture.h"
#include "Vell/Settings/AppPermissions.h"
#include "tests/Simulator/SimulatedMacFixture.h"

#include <optional>

namespace vell::test {

// Vell's permissions on a simulated Mac in virtual time, where the person grants and revokes them in System
// Settings. Another application's item is in the menu bar, so that the screen-recording check has a window
// title to try. Nothing is granted at first.
class PermissionsTest : public sim::test::SimulatedMacTest {
protected:
    PermissionsTest() {
        addItem(launch("com.example.app"), "status", 10);
        decide(false, false);
    }

    // What the person has allowed Vell in System Settings.
    void decide(bool accessibility, bool screenRecording) {
        world.setAccessibilityTrusted("com.dravik.Vell", accessibility);
        world.setScreenCaptureAllowed("com.dravik.Vell", screenRecording);
    }

    AppPermissions& makePermissions() { return permissions.emplace(screenCapture, platform.workspace(), strings); }

    PlatformBinding binding{platform};
    Bridging bridging{platform.windowServer()};
    WindowCapture windowCapture{platform.screenCapture()};
    ScreenCapture screenCapture{platform.screenCapture(), bridging, platform.workspace(), windowCapture};
    StringCatalog strings{Bundle::main()};
    std::optional<AppPermissions> permissions;
};

}  // namespace vell::test
