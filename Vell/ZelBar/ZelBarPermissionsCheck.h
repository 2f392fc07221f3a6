#pragma once

#include "Platform/Concurrency/TaskHandle.h"

#include <functional>

namespace vell {

// The Zel bar's way to the permissions when the item cache stays empty: hides the shown section (which closes the
// bar), selects the settings' Advanced pane, activates the application with the regular policy, and then, from a
// task on the main run loop, opens the settings window, so that the window comes after the activation has been
// asked for. Each step is the owner's: what the steps hold is theirs to hold weakly. Main thread only.
struct ZelBarPermissionsCheck {
    std::function<void()> hideSection;
    std::function<void()> selectAdvancedPane;
    std::function<void()> activateWithRegularPolicy;
    std::function<void()> openSettingsWindow;

    // The task that opens the window; it runs on without its handle.
    void run() const;
};

}  // namespace vell
