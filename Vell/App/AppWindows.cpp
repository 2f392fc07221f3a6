/*
 * Keeps at most one window per identifier in a map and mirrors each into the application object's
 * window list. Requests and dismissals from the application state arrive through two subscriptions
 * and end in open() and dismiss(). A window leaves the map either through dismiss() or through its
 * own close handler; whichever takes the entry does the unlisting, and the other then finds
 * nothing to do.
 */
#include "Vell/App/AppWindows.h"

#include "Platform/AppKit/Application.h"
#include "Platform/Concurrency/MainActor.h"
#include "Platform/WindowServer/WindowServer.h"
#include "Vell/App/AppLayoutPanes.h"
#include "Vell/App/AppState.h"
#include "Vell/Automation/MenuBarItemTriggersManager.h"
#include "Vell/MenuBar/MenuBarManager.h"
#include "Vell/Settings/AppPermissions.h"
#include "Vell/Settings/AppSettings/AppSettings.h"
#include "Vell/UI/MenuBarEditorPanels.h"
#include "Vell/UI/PermissionsWindow.h"
#include "Vell/UI/SettingsWindow.h"

namespace vell {

// The header declares the two subscriptions after the window map, so they are made after it and
// destroyed before it. Keep that order, since their callbacks reach into the map.
AppWindows::AppWindows(AppState& appState, WindowServer& windowServer, Workspace& workspace, Host& host,
                       EventSystem& events, Keyboard& keyboard, SystemSound& sound, Pasteboard& pasteboard,
                       UserDefaults& defaults, Screens& screens, Accessibility& accessibility)
    : appState_(appState),
      windowServer_(windowServer),
      workspace_(workspace),
      host_(host),
      events_(events),
      keyboard_(keyboard),
      sound_(sound),
      pasteboard_(pasteboard),
      defaults_(defaults),
      screens_(screens),
      accessibility_(accessibility),
      permissionsModel_(
          {.permissions = appState.permissions(), .onboarding = appState, .workspace = workspace, .host = host,
            .defaults = defaults}),
      updateSettings_(appState.updatesManager(), host),
      liveState_(appState.settings().triggers().systemStateMonitor(), appState.settings().triggers().featureFlags()),
      requests_(appState.windowRequests().sink([this](ZelWindowIdentifier identifier) { open(identifier); })),
      dismissals_(
          appState.windowDismissals().sink([this](ZelWindowIdentifier identifier) { dismiss(identifier); })),
      layoutPanes_(std::make_shared<AppLayoutPanes>(appState, windowServer, workspace, host, screens)) {
    MenuBarManager* menuBar = appState.menuBarManager();
    MenuBarEditorPanels* editors = appState.editorPanels();
    // The layout editor is set up only when all three managers exist; otherwise the constructor
    // just goes on to the scenes.
    if (MenuBarSpacerManager* spacers = appState.spacerManager(); menuBar && spacers && editors) {
        AppLayoutPanes::setUpLayoutEditor(layoutPanes_, editors->layout(), *menuBar, *spacers,
                                          {events, host, [&appState] { appState.activate(std::nullopt); }});
    }
    // This belongs in the constructor body, after every member is initialised, because open()
    // builds real windows from those members.
    for (const ZelWindowIdentifier identifier : {ZelWindowIdentifier::settings, ZelWindowIdentifier::permissions}) {
        scenes_.emplace(identifier, once([this, identifier] {
                            open(identifier);
                            dismiss(identifier);
                        }))
            .first->second.setUp();
    }
}

// Each pass removes one entry, so begin() is read anew instead of keeping an iterator that
// dismiss() would invalidate. The body runs before the members are destroyed, so the windows close
// while what they were built from still exists.
AppWindows::~AppWindows() {
    while (!open_.empty()) dismiss(open_.begin()->first);
}

ZelWindow* AppWindows::window(ZelWindowIdentifier identifier) const {
    const auto found = open_.find(identifier);
    return found == open_.end() ? nullptr : found->second.window.get();
}

// Only builds the window; showing and recording it are left to open(). Successive permissions
// windows share the one permissionsModel_.
std::unique_ptr<ZelWindow> AppWindows::make(ZelWindowIdentifier identifier) {
    switch (identifier) {
    case ZelWindowIdentifier::settings:
        return makeSettingsWindow({.onboarding = appState_,
                                   .navigation = appState_.navigationState(),
                                   .general = appState_.settings().general(),
                                   .permissions = appState_.permissions(),
                                   .updates = updateSettings_,
                                   .defaults = defaults_,
                                   .host = host_,
                                   .mainLoop = mainExecutor(),
                                   .panes = settingsPanes()});
    case ZelWindowIdentifier::permissions:
        return makePermissionsWindow(permissionsModel_);
    }
    return nullptr;
}

// A window already open comes to the front, a minimised one shown again.
void AppWindows::open(ZelWindowIdentifier identifier) {
    if (ZelWindow* shown = window(identifier)) {
        shown->show();
        shown->raise();
        shown->activateWindow();
        return;
    }
    OpenWindow opened{make(identifier)};
    // The size the content asks for, whatever the screen: a window larger than a small screen still opens whole.
    opened.window->resize(opened.window->sizeHint());
    const Rect display = windowServer_.displayBounds(windowServer_.mainDisplayID());
    const Size size{static_cast<double>(opened.window->width()), static_cast<double>(opened.window->height())};
    // Half the spare room goes on each side, shifted by the display's own origin. On a 1440 by 900
    // display at 0,0 an 800 by 600 window starts at 320,150; one 1600 wide starts at x -80 and
    // overhangs both sides equally.
    const Point origin{display.origin.x + (display.size.width - size.width) / 2,
                       display.origin.y + (display.size.height - size.height) / 2};
    // Where the window shows what it draws; a frame Qt keeps around it lies outside.
    opened.window->setGeometry(static_cast<int>(origin.x), static_cast<int>(origin.y), opened.window->width(),
                               opened.window->height());
    opened.window->show();
    opened.listed = std::make_shared<AppWindow>(std::string(rawValue(identifier)));
    opened.listed->frame.set(Rect{origin, size});
    // Set by hand, because the visibility handler is installed by follow() only after show() has
    // run.
    opened.listed->isVisible.set(true);
    // The close handler keeps the raw window pointer, which stays the same when the owner is moved
    // into the map below.
    follow(identifier, opened);
    auto windows = Application::shared().windows.get();
    windows.push_back(opened.listed);
    Application::shared().windows.set(std::move(windows));
    open_.emplace(identifier, std::move(opened));
}

// The window as the application object lists it shows and hides with it; one the person closes (its close button,
// Command-W) is dismissed as the application's dismissal would, and goes once its closing is over.
void AppWindows::follow(ZelWindowIdentifier identifier, const OpenWindow& opened) {
    // The weak pointer keeps the handler from prolonging the listed window's life; once that is
    // gone, a late visibility change does nothing.
    opened.window->setVisibilityHandler([listed = std::weak_ptr<AppWindow>(opened.listed)](bool visible) {
        if (const auto window = listed.lock()) window->isVisible.set(visible);
    });
    opened.window->setCloseHandler([this, identifier, window = opened.window.get()] {
        const auto found = open_.find(identifier);
        // The pointer is compared as well as the identifier, so a late close of an old window
        // cannot remove a newer one opened under the same identifier.
        if (found == open_.end() || found->second.window.get() != window) return;
        // The handler runs during the window's own closing, so deleting the window here would
        // destroy an object still in use. Ownership is released and Qt deletes it later from the
        // event loop.
        found->second.window.release()->deleteLater();
        unlist(*found->second.listed);
        open_.erase(found);
    });
}

void AppWindows::dismiss(ZelWindowIdentifier identifier) {
    const auto found = open_.find(identifier);
    if (found == open_.end()) return;
    // The entry is taken out before close(), so the close handler finds none and returns instead
    // of releasing and unlisting the window too. The local owner destroys the window when this
    // function returns.
    const OpenWindow dismissed = std::move(open_.extract(found).mapped());
    dismissed.window->close();
    unlist(*dismissed.listed);
}

void AppWindows::unlist(AppWindow& listed) {
    listed.isVisible.set(false);
    auto windows = Application::shared().windows.get();
    // Matched by address, so another listed window with the same name stays. The caller must hold
    // its own reference until this returns.
    std::erase_if(windows, [&](const std::shared_ptr<AppWindow>& window) { return window.get() == &listed; });
    Application::shared().windows.set(std::move(windows));
}

}  // namespace vell
