#include "Vell/App/AppWindows.h"

#include "Platform/AppKit/OpenPanel.h"
#include "Platform/Concurrency/MainActor.h"
#include "Platform/Screens/Screens.h"
#include "Platform/WindowServer/WindowServer.h"
#include "Vell/App/AppState.h"
#include "Vell/Foundation/ScreenCapture.h"
#include "Vell/Foundation/ScreenGeometry.h"
#include "Vell/MenuBar/MenuBarManager.h"
#include "Vell/Profiles/ProfileManager.h"
#include "Vell/Settings/AppSettings.h"
#include "Vell/UI/Settings/AdvancedSettingsPane.h"
#include "Vell/UI/Settings/GeneralSettingsPane.h"
#include "Vell/UI/Settings/HotkeysSettingsPane.h"

namespace vell {

namespace {

// What the capture inspector reads: the active menu bar's screen, else the main one, through the application's
// screen capture; without one, there is no permission and nothing to capture.
CaptureInspectorModel::Dependencies captureInspectorFacilities(ScreenCapture* capture, Screens& screens,
                                                               WindowServer& windowServer) {
    return {.screen =
                [&screens] {
                    const std::optional<Screen> active = ScreenGeometry::screenWithActiveMenuBar();
                    return active ? active : screens.mainScreen();
                },
            .displayBounds = [&windowServer](DisplayID display) { return windowServer.displayBounds(display); },
            .menuBarHeightEstimate = [](const Screen& screen) { return ScreenGeometry::getMenuBarHeightEstimate(screen); },
            .hasScreenRecording = [capture] { return capture && capture->cachedCheckPermissions(false); },
            .captureBelowWindow = [capture](WindowID window, DisplayID display, Rect band) -> Task<ImageRef> {
                return capture->captureScreenBelowWindow(window, display, band);
            },
            .mainLoop = mainExecutor()};
}

}  // namespace

SettingsPaneMakers AppWindows::settingsPanes() {
    SettingsPaneMakers makers{
        {SettingsNavigationIdentifier::general,
         [this] {
             return new GeneralSettingsPane({.settings = appState_.settings().general(),
                                             .advancedSettings = appState_.settings().advanced(),
                                             .loginItem = loginItem_,
                                             .fileAccess = SecurityScopedResources::system(),
                                             .host = host_});
         }},
        {SettingsNavigationIdentifier::advanced,
         [this] {
             return new AdvancedSettingsPane({
                 .settings = appState_.settings().advanced(),
                 .permissions = appState_.permissions(),
                 .logger = appState_.diagnosticLogger(),
                 .workspace = workspace_,
                 .host = host_,
                 .mainLoop = mainExecutor(),
                 .capture = captureInspectorFacilities(appState_.screenCapture(), screens_, windowServer_),
                 .resetAllSettings = [&appState = appState_] { appState.resetAllSettings(); },
             });
         }},
    };
    // The Hotkeys pane edits the menu-bar manager's per-item hotkeys: it has none without that manager.
    if (MenuBarManager* menuBar = appState_.menuBarManager()) {
        makers.emplace(SettingsNavigationIdentifier::hotkeys, [this, menuBar] {
            ProfileManager& profiles = appState_.profileManager();
            return new HotkeysSettingsPane({.settings = appState_.settings().hotkeys(),
                                            .sections = *menuBar,
                                            .itemList = {.itemHotkeys = menuBar->itemHotkeys,
                                                         .itemCache = appState_.itemManager(),
                                                         .imageCache = appState_.imageCache(),
                                                         .defaults = defaults_,
                                                         .events = events_,
                                                         .sound = sound_},
                                            .profiles = profiles.profiles,
                                            .profileHotkeys = profiles.profileHotkeys});
        });
    }
    return makers;
}

}  // namespace vell
