#pragma once

#include "Platform/AppKit/Responder.h"
#include "Platform/Concurrency/TaskHandle.h"
#include "Platform/WindowServer/WindowServerTypes.h"

#include <memory>
#include <vector>

namespace vell {

class AppState;
class UserDefaults;
class WindowServer;
class Workspace;

// The application's delegate: it holds the application state for the life of the process, prepares the
// process when the application finishes launching, decides whether the set-up runs or the permissions window
// opens, and, at the end of the responder chain, answers the actions that menu items send without a target.
// Main thread only.
//
//   AppDelegate delegate(appState, workspace, windowServer);
//   delegate.applicationWillFinishLaunching();
//   delegate.applicationDidFinishLaunching();  // the set-up or the permissions window follows from tasks
class AppDelegate final : public Responder {
public:
    static constexpr Duration kOtherInstanceGrace = std::chrono::seconds(3);

    // The defaults are the application's settings domain, the standard one when none is given.
    AppDelegate(std::shared_ptr<AppState> appState, Workspace& workspace, WindowServer& windowServer,
                UserDefaults* defaults = nullptr);

    // The accessibility messaging time-out ("axMessagingTimeout", 1 s unless a non-negative number is stored),
    // one instance only, the settings migration and the handler of URL events.
    void applicationWillFinishLaunching();
    // Hides the main menu, lets the cursor be set from the background, then runs the set-up when the required
    // permissions are granted and shows the permissions window when they are not; the permissions window opens
    // too until the first launch has been completed ("hasCompletedFirstLaunch"); the launch warnings come before
    // that decision. Starts tasks only.
    void applicationDidFinishLaunching();
    // Asks every other running instance of this application to quit: one that takes the request and is still
    // running 3 s later, and one that refuses it, is ended by force. Nothing under the test harness or without a
    // bundle identifier. Does not wait.
    void enforceSingleInstance();

    // "openSettingsWindow" asks the application state for the settings window; "terminate:" quits.
    bool tryToPerform(std::string_view action, const MenuItem& sender) override;

    void openSettingsWindow();
    // A request to quit from the system or a signal: the application quits at once.
    void handleQuitRequest();

private:
    // Takes the "vell" URLs the system hands the application. They are not handled yet.
    void registerURLEventHandler() {}
    void startLaunchTask(Task<void> task);

    std::shared_ptr<AppState> appState_;
    Workspace& workspace_;
    WindowServer& windowServer_;
    UserDefaults& defaults_;
    std::vector<TaskHandle<void>> launchTasks_;
};

}  // namespace vell
