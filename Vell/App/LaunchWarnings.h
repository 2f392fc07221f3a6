#pragma once

namespace vell {

class UpdatesManager;

// The warnings the application may show once it has finished launching. This form shows none yet.
struct MacOSCompatibilityWarning {
    // Warns when the system is newer than this version was tested on.
    static void showIfNeeded(UpdatesManager& /*updatesManager*/) {}
};

struct ConflictingManagerDetector {
    // Warns when another menu-bar manager is running.
    static void showWarningIfNeeded() {}
};

}  // namespace vell
