#pragma once

#include "Platform/Notifications/NotificationCenter.h"
#include "Shared/WindowServer/Bridging.h"
#include "Vell/URLScheme/SettingsURIRouteContext.h"
#include "tests/Simulator/SimulatedMacFixture.h"
#include "tests/Support/CategoryLogLines.h"
#include "tests/Support/StandardDefaults.h"

#include <cctype>
#include <string>

namespace vell::test {

// The settings routes on a simulated MacBook (its built-in display has the notch) beside a plain display, with the
// application's settings emptied, a notification centre on the test's loop, and the routes' log lines kept.
// Warnings reach the system log as errors.
class SettingsRoutesTest : public sim::test::SimulatedMacTest {
protected:
    std::string uuidOf(DisplayID display) { return bridging.getDisplayUUID(display)->string(); }
    // A display's UUID in lower case, which no screen names.
    std::string lowerCaseUUIDOf(DisplayID display) {
        std::string text = uuidOf(display);
        for (char& character : text) character = static_cast<char>(std::tolower(static_cast<unsigned char>(character)));
        return text;
    }

    DisplayID plain = world.attachDisplay(plainDisplay(1920));
    FreshStandardDefaults standardDefaults;
    UserDefaults& defaults = standardDefaults.defaults();
    NotificationCenter center{loop};
    Bridging bridging{platform.windowServer()};
    SettingsURIHandler::RouteContext context{defaults, center, platform.screens(), bridging, platform.workspace(),
                                             platform.distributedNotifications()};
    CategoryLogLines lines{"SettingsURIHandler"};
};

}  // namespace vell::test
