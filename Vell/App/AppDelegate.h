#pragma once

#include "Platform/AppKit/Responder.h"

#include <memory>

namespace vell {

class AppState;
class Workspace;

// The application's delegate, at the end of the responder chain: it answers the actions that menu items send
// without a target. This form answers opening the settings window and quitting; the launch and termination
// steps join it later. Main thread only.
class AppDelegate final : public Responder {
public:
    AppDelegate(std::weak_ptr<AppState> appState, Workspace& workspace)
        : appState_(std::move(appState)), workspace_(workspace) {}

    // "openSettingsWindow" asks the application state for the settings window; "terminate:" quits.
    bool tryToPerform(std::string_view action, const MenuItem& sender) override;

    void openSettingsWindow();

private:
    std::weak_ptr<AppState> appState_;
    Workspace& workspace_;
};

}  // namespace vell
