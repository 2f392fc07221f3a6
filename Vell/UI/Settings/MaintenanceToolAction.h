#pragma once

#include <string>

namespace vell {

// The Tools pane's maintenance tools, in the order the pane lists them.
enum class MaintenanceToolAction { resetSettings, resetControlCenter, resetMenuBarLayoutPositions, quitAndClearCache, resetPermissions };

// What the pane shows of a tool, localized, the application's name filled in: its row, its confirmation and the
// status line of a run that succeeded (plain text).
struct MaintenanceToolTexts {
    std::string rowTitle;
    std::string rowDescription;
    std::string buttonLabel;
    bool isDestructive = false;
    std::string confirmationTitle;
    std::string confirmationMessage;
    std::string confirmButtonTitle;
    std::string statusText;
    // Whether a run that succeeded ends with the application quitting.
    bool quits = false;
};

MaintenanceToolTexts maintenanceToolTexts(MaintenanceToolAction action, const std::string& appName);

}  // namespace vell
