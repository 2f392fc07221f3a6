#pragma once

#include "Vell/Items/MenuBarItem.h"
#include "tests/Vell/Items/ItemModelFixture.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace vell::test {

// A simulated Mac with the item model bound to it and no settings; each test's reader starts with no UUID
// namespaces.
class MenuBarItemTest : public ItemModelTest {
protected:

    // A menu-bar window record of `owner`, on screen at the top of the built-in display.
    WindowInfo windowRecord(ProcessID owner, std::optional<std::string> title,
                            std::optional<std::string> ownerName = std::nullopt) {
        return WindowInfo{.windowID = nextWindowID_++,
                          .ownerPID = owner,
                          .bounds = makeRect(1200, 0, 30, 37),
                          .layer = 25,
                          .title = std::move(title),
                          .ownerName = std::move(ownerName),
                          .isOnScreen = true};
    }

    // An item whose window belongs to its own application.
    MenuBarItem itemOf(sim::Pid application, std::optional<std::string> title) {
        return reader.resolved(windowRecord(application, std::move(title)), application);
    }

    static ProcessID ownPid() { return vellPid(); }

    // No process of the simulated Mac has it.
    static constexpr ProcessID kNoProcess = 1;

    sim::Pid controlCenter = launchApplication("com.apple.controlcenter", "Control Center");
    sim::Pid app = launchApplication("com.example.app", "Example");

private:
    WindowID nextWindowID_ = 5000;
};

}  // namespace vell::test
