#pragma once

#include "Platform/AppKit/AppWindow.h"
#include "Platform/Concurrency/Subscription.h"
#include "Platform/Concurrency/TaskSet.h"
#include "Platform/LoginItems/LoginItemService.h"
#include "Vell/App/AppUpdateSettingsSource.h"
#include "Vell/UI/Settings/LiveSystemStateSource.h"
#include "Vell/UI/OnceScene.h"
#include "Vell/UI/PermissionsWindowModel.h"
#include "Vell/UI/Settings/SettingsPanes.h"
#include "Vell/UI/ZelWindow.h"

#include <map>
#include <memory>

namespace vell {

class Accessibility;
class AppLayoutPanes;
class AppState;
class EventSystem;
class Keyboard;
class Host;
class Pasteboard;
class Screens;
class SystemSound;
class UserDefaults;
class WindowServer;
class Workspace;

// The application's own windows as Qt windows, one per identifier: the window the application state asks for is
// made afresh (so the permissions window shows what is current) and shown, centred on the main display, or, open
// already, shown again and brought forward; a dismissal closes it, and so does the person's closing of it. The
// application object lists each open window, visible while it shows (not while it is minimised). The window layer (Vell/Windowing) shows them on the window server. Each window's scene is
// set up when the owner is made, once the application object and the window layer exist and before the launch:
// that first set-up opens the window and closes it again at once, in one turn of the main loop, so the window
// server never shows it, and the application's set-up later finds it closed. Main thread; the state, the
// facilities and the defaults must outlive it.
class AppWindows {
public:
    // The event system, the keyboard and the alert sound serve the settings' hotkey recorders; the accessibility
    // speaks the maintenance tools' announcements.
    AppWindows(AppState& appState, WindowServer& windowServer, Workspace& workspace, Host& host, EventSystem& events,
               Keyboard& keyboard, SystemSound& sound, Pasteboard& pasteboard, UserDefaults& defaults, Screens& screens,
               Accessibility& accessibility);
    ~AppWindows();
    AppWindows(const AppWindows&) = delete;
    AppWindows& operator=(const AppWindows&) = delete;

    // The open window of the identifier; null while it is closed.
    ZelWindow* window(ZelWindowIdentifier identifier) const;

private:
    struct OpenWindow {
        std::unique_ptr<ZelWindow> window;
        // The window as the application object lists it.
        std::shared_ptr<AppWindow> listed;
    };

    void open(ZelWindowIdentifier identifier);
    void follow(ZelWindowIdentifier identifier, const OpenWindow& opened);
    void dismiss(ZelWindowIdentifier identifier);
    static void unlist(AppWindow& listed);
    std::unique_ptr<ZelWindow> make(ZelWindowIdentifier identifier);
    // The settings panes with a view of their own, each made from what it works with
    // (AppWindows+SettingsPanes.cpp).
    SettingsPaneMakers settingsPanes();

    AppState& appState_;
    WindowServer& windowServer_;
    Workspace& workspace_;
    Host& host_;
    EventSystem& events_;
    Keyboard& keyboard_;
    SystemSound& sound_;
    Pasteboard& pasteboard_;
    UserDefaults& defaults_;
    Screens& screens_;
    Accessibility& accessibility_;
    PermissionsWindowModel permissionsModel_;
    AutostartLoginItem loginItem_ = AutostartLoginItem::ofMainBundle();
    AppUpdateSettingsSource updateSettings_;
    MonitorLiveSystemStateSource liveState_;
    std::map<ZelWindowIdentifier, OpenWindow> open_;
    std::map<ZelWindowIdentifier, OnceScene> scenes_;
    Subscription requests_;
    Subscription dismissals_;
    // The Layout pane and the layout sections of the settings panes, which the layout editor shows too.
    const std::shared_ptr<AppLayoutPanes> layoutPanes_;
};

}  // namespace vell
