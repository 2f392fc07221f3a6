#include "Vell/App/AppDelegate.h"

#include "Platform/AppKit/ApplicationTermination.h"
#include "Vell/App/AppState.h"

namespace vell {

bool AppDelegate::tryToPerform(std::string_view action, const MenuItem& /*sender*/) {
    if (action == "openSettingsWindow") {
        openSettingsWindow();
        return true;
    }
    if (action == "terminate:") {
        terminateApplication(workspace_);
        return true;
    }
    return false;
}

void AppDelegate::openSettingsWindow() {
    if (const auto appState = appState_.lock()) appState->openWindow(ZelWindowIdentifier::settings);
}

}  // namespace vell
