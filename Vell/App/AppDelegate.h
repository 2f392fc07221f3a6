#pragma once

#include "Platform/AppKit/Responder.h"
#include "Platform/AppleEvents/AppleEvent.h"
#include "Platform/Concurrency/Subscription.h"
#include "Platform/Concurrency/TaskHandle.h"
#include "Platform/Concurrency/TaskSet.h"
#include "Platform/WindowServer/WindowServerTypes.h"
#include "Shared/Diagnostics/DiagLog.h"
#include "Shared/WindowServer/Bridging.h"
#include "Shared/WindowServer/UUID.h"
#include "Vell/Foundation/URL.h"
#include "Vell/URLScheme/SettingsURIEntry.h"
#include "Vell/URLScheme/SettingsURIRequest.h"
#include "Vell/URLScheme/SettingsURISender.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace vell {

class AppState;
class DistributedNotificationCenter;
class Host;
class NotificationCenter;
class Screens;
class UserDefaults;
class WindowServer;
class Workspace;

// How the delegate answers a request to quit: the application waits for a later reply.
enum class TerminateReply { now, cancel, later };

// The application's delegate: it holds the application state for the life of the process, prepares the
// process when the application finishes launching, decides whether the set-up runs or the permissions window
// opens, answers the person opening the application again, the last window closing, quit requests and the
// "vell" URLs other applications send, and, at the end of the responder chain, the actions that menu items send
// without a target. Main thread only.
//
//   AppDelegate delegate(appState, {workspace, windowServer, screens, distributedNotifications, notifications, host});
//   delegate.applicationWillFinishLaunching();
//   delegate.applicationDidFinishLaunching();  // the set-up or the permissions window follows from tasks
//
// Quitting is always deferred (AppDelegate+Termination.cpp): the item manager first moves back the items it
// parked off-screen, for at most 2 s; at 2 s it is asked to stop after the item it is moving, and the reply
// comes when it has returned, 2.8 s after the request at the latest, before another instance would end this one
// by force. Every request of an attempt gets that one reply; while a restart is under way a request is answered
// at once, without the restore.
class AppDelegate final : public Responder {
public:
    static constexpr Duration kOtherInstanceGrace = std::chrono::seconds(3);
    static constexpr Duration kRestoreAllowance = std::chrono::seconds(2);
    static constexpr Duration kLatestTerminationReply = std::chrono::milliseconds(2800);
    static constexpr Duration kSettingsOpeningDelay = std::chrono::milliseconds(100);

    // What quitting does, given to tests; the defaults are the item manager's restore and the application's end.
    struct Termination {
        // Moves back the items parked off-screen, starting no move once the allowance is spent; returns once its
        // last move has let go of its press.
        std::function<Task<int>(Duration allowance)> restoreBlockedItems;
        // Lets the application terminate: by default applicationWillTerminate, then the application ends with
        // status 0.
        std::function<void()> reply;
    };

    // The system's parts the delegate uses: `notifications` is where the sender whitelist and the settings routes
    // announce their changes; the settings routes tell displays by their screens and broadcast on the distributed
    // centre; the compatibility warning reads the system's version from the host.
    struct Facilities {
        Workspace& workspace;
        WindowServer& windowServer;
        Screens& screens;
        DistributedNotificationCenter& distributedNotifications;
        NotificationCenter& notifications;
        Host& host;
    };

    // The defaults are the application's settings domain, the standard one when none is given.
    AppDelegate(std::shared_ptr<AppState> appState, const Facilities& facilities, UserDefaults* defaults = nullptr,
                Termination termination = {});
    ~AppDelegate() override;

    // The accessibility messaging time-out ("axMessagingTimeout", 1 s unless a non-negative number is stored),
    // one instance only, the settings migration (after which the per-display settings read their map again)
    // and the handler of URL events.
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

    // "openSettingsWindow" opens the settings as a reopen does; "terminate:" asks to quit.
    bool tryToPerform(std::string_view action, const MenuItem& sender) override;

    // Reopen and windows (AppDelegate+Reopen.cpp).
    //
    // The person opened the running application again: the settings window opens 100 ms later, with the
    // regular activation policy. Always true.
    bool applicationShouldHandleReopen(bool hasVisibleWindows);
    void openSettingsWindow();
    void openSettingsFromReopen();
    // Returns the application to the accessory policy, deactivated, when it was active, regular and frontmost.
    // Never quits: false.
    bool applicationShouldTerminateAfterLastWindowClosed();
    bool applicationSupportsSecureRestorableState() const { return true; }

    // Termination (AppDelegate+Termination.cpp).
    //
    // Every request to quit (the person, a signal, another instance, code) comes here and is deferred.
    TerminateReply applicationShouldTerminate();
    // The last line before the application ends.
    void applicationWillTerminate();

    // URL Apple events (AppDelegate+URLEvents.cpp, AppDelegate+SettingsActions.cpp).
    //
    // A get-URL event: a "vell" URL (scheme in any case) is routed with the sending application, as the event
    // names it; anything else is dropped without a line.
    void handleURLAppleEvent(const AppleEvent& event);
    // The sending application of an event: the running application whose process the sender attribute ('spid')
    // names, when it has a bundle identifier.
    std::optional<SettingsURISender> senderOf(const AppleEvent& event);
    // Hands the URL to the URL scheme's entry (SettingsURIEntry.h), which asks the person about a sender that is not
    // whitelisted through the application state's consent.
    void handleSettingsURL(const URL& url, const std::optional<SettingsURISender>& sender);
    void performSettingsURIAction(SettingsURIAction action);

private:
    void registerURLEventHandler();
    void startLaunchTask(Task<void> task);
    void handleTerminationRequest();
    static Task<void> restoreBeforeTermination(AppDelegate& delegate, UUID attempt);
    static Task<void> watchTermination(AppDelegate& delegate, UUID attempt);
    void finishTermination();
    void handleAllWindowsClosed();
    // The routes over the application's settings and displays, the state's consent, the alert and the actions.
    SettingsURIEntry::Dependencies settingsURIEntryDependencies();

    const DiagLog diagLog_{"AppState"};
    std::shared_ptr<AppState> appState_;
    Workspace& workspace_;
    WindowServer& windowServer_;
    Screens& screens_;
    Host& host_;
    const Bridging bridging_;
    DistributedNotificationCenter& distributedNotifications_;
    UserDefaults& defaults_;
    NotificationCenter& notifications_;
    Termination termination_;
    SettingsURIEntry settingsURIEntry_{settingsURIEntryDependencies()};
    TaskSet launchTasks_;
    // The pending openings of the settings window; those left when the delegate goes are cancelled.
    TaskSet settingsOpenings_;
    Subscription urlEvents_;

    bool isPreparingForTermination_ = false;
    bool hasRepliedToTerminationRequest_ = false;
    bool restoreTimedOut_ = false;
    UUID terminationAttemptID_ = UUID::random();
    TaskHandle<void> terminationTimeoutTask_;
    TaskHandle<void> restoreTask_;
};

}  // namespace vell
