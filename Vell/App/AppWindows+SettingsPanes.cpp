/*
 * Builds the table from which the settings window makes its panes, pairing a navigation identifier
 * with a closure that constructs the pane when called. The closures gather each pane's
 * dependencies from the application state and this object at that time, so both must outlive the
 * table. The menu-bar and spacer managers are different: they are tested while the table is built,
 * and panes that need them are left out if they are null. Helpers supply the capture inspector's
 * callbacks, the maintenance tools and the relaunch.
 */
#include "Vell/App/AppWindows.h"

#include "Platform/AppKit/Application.h"
#include "Platform/AppKit/ColorPanel.h"
#include "Platform/AppKit/MenuItem.h"
#include "Platform/AppKit/OpenPanel.h"
#include "Platform/Bundle/Bundle.h"
#include "Platform/Bundle/StringCatalog.h"
#include "Platform/Concurrency/MainActor.h"
#include "Platform/Concurrency/RunLoop.h"
#include "Platform/Process/Spawn.h"
#include "Platform/Screens/Screens.h"
#include "Platform/WindowServer/WindowServer.h"
#include "Vell/App/AccessibilityAnnouncement.h"
#include "Vell/App/ActiveSpace.h"
#include "Vell/App/AppLayoutPanes.h"
#include "Vell/App/AppState.h"
#include "Vell/App/AppearanceEditorSources.h"
#include "Vell/App/MainRunLoop.h"
#include "Vell/App/MaintenanceTools.h"
#include "Vell/Automation/FeatureFlags/TriggerFeatureFlagsManager.h"
#include "Vell/Foundation/BundleProperties.h"
#include "Vell/Foundation/Constants.h"
#include "Vell/Foundation/ScreenCapture.h"
#include "Vell/Foundation/ScreenGeometry.h"
#include "Vell/MenuBar/MenuBarManager.h"
#include "Vell/MenuBar/MenuBarSpacerManager.h"
#include "Vell/Profiles/ProfileManager.h"
#include "Vell/Settings/AppPermissions.h"
#include "Vell/Settings/AppSettings/AppSettings.h"
#include "Vell/UI/Settings/AboutSettingsPane.h"
#include "Vell/UI/Settings/AdvancedSettingsPane.h"
#include "Vell/UI/Settings/AutomationSettingsPane.h"
#include "Vell/UI/Settings/DeveloperSettingsPane.h"
#include "Vell/UI/Settings/DisplaySettingsPane.h"
#include "Vell/UI/Settings/GeneralSettingsPane.h"
#include "Vell/UI/Settings/HotkeysSettingsPane.h"
#include "Vell/UI/Settings/MenuBarAppearanceSettingsPane.h"
#include "Vell/UI/Settings/ProfileSettingsPane.h"
#include "Vell/UI/Settings/SimpleModeSettingsPane.h"
#include "Vell/UI/Settings/ToolsSettingsPane.h"
#include "Vell/UI/Triggers/TriggersSettingsPane.h"

#include <unistd.h>

#include <system_error>

namespace vell {

namespace {

// What the capture inspector reads: the active menu bar's screen, else the main one, through the application's
// screen capture; without one, there is no permission and nothing to capture.
MenuBarCaptureInspection::Dependencies captureInspectorFacilities(ScreenCapture* capture, Screens& screens,
                                                               WindowServer& windowServer) {
    return {.screen =
                [&screens] {
                    // The fallback is looked up only when no screen has the active menu bar, and
                    // it may be empty too, so the caller has to handle having no screen.
                    const std::optional<Screen> active = ScreenGeometry::screenWithActiveMenuBar();
                    return active ? active : screens.mainScreen();
                },
            .displayBounds = [&windowServer](DisplayID display) { return windowServer.displayBounds(display); },
            .menuBarHeightEstimate = [](const Screen& screen) { return ScreenGeometry::getMenuBarHeightEstimate(screen); },
            .hasScreenRecording = [capture] { return capture && capture->cachedCheckPermissions(false); },
            .captureBelowWindow = [capture](WindowID window, DisplayID display, Rect band) -> Task<ImageRef> {
                // The pointer is used here without a check, so this may be called only after
                // hasScreenRecording has returned true, which it cannot do when capture is null.
                return capture->captureScreenBelowWindow(window, display, band);
            },
            .mainLoop = mainExecutor()};
}

// The application's terminate request, which runs its usual termination.
void requestTermination() { Application::shared().sendAction("terminate:", nullptr, MenuItem{}); }

// The maintenance tools on the user's own folders and the Info.plist's tools; a tool that quits ends the
// application through its usual termination.
ToolsPaneModel::Tools maintenanceTools(AppState& appState, Accessibility& accessibility) {
    // Each closure that needs the tools holds its own copy, since this local is gone once the
    // function returns. The application state and accessibility are held by reference and must
    // outlive the pane's tools.
    const MaintenanceTools tools;
    return {.resetAllSettings = [&appState] { appState.resetAllSettings(); },
            .resetControlCenter = [tools] { return tools.resetControlCenter(); },
            .resetMenuBarLayoutPositions = [tools] { return tools.resetMenuBarLayoutPositions(); },
            .clearCaches = [tools] { tools.clearCaches(); },
            .resetPermissions = [tools] { return tools.resetPermissions(); },
            .announce =
                [&accessibility](const std::string& text) { postAccessibilityAnnouncement(accessibility, text); },
            .onLaterPass = [](std::function<void()> work) { performOnMainRunLoop(std::move(work)); },
            .terminate = [] { requestTermination(); }};
}

// The command that opens an application bundle: the Info.plist's tool, else the system's.
std::string openCommand() {
    const std::filesystem::path tool = Constants::toolPath(Constants::main().infoPlistURL("VellOpenExecutableURI"));
    return tool.empty() ? std::string("/usr/bin/open") : tool.string();
}

// A shell that waits for this process to end, then opens the application's bundle again; the terminate request
// goes out whether or not the shell started.
void relaunchAfterThisProcess() {
    try {
        // The shell has to be started before termination is requested, while this process can
        // still spawn it. It receives this process's id to wait on, so the bundle is opened only
        // after the running instance has ended. A new session detaches the shell from this
        // process's session and group, so that it can live on after the application quits.
        spawnChild({.executable = "/bin/sh",
                    .arguments = AppLanguageOverride::relaunchArguments(getpid(), Bundle::main().path().string(),
                                                                        openCommand()),
                    .environment = currentProcessEnvironment(),
                    .standardOutput = STDOUT_FILENO,
                    .standardError = STDERR_FILENO,
                    .grouping = ChildGrouping::newSession});
    } catch (const std::system_error&) {
        // Without the shell the application still quits, and nothing starts it again.
    }
    requestTermination();
}

}  // namespace

// Call this once the menu-bar and spacer managers exist, because a manager created later adds no
// pane to a table already returned. Without a menu-bar manager the table has nine entries: the
// eight listed first and the profiles pane. With one, the appearance, hotkeys and Simple mode
// panes bring it to twelve, and a spacer manager as well adds the layout pane as the thirteenth.
SettingsPaneMakers AppWindows::settingsPanes() {
    SettingsPaneMakers panes{
        {SettingsNavigationIdentifier::general,
         [this] {
             return new GeneralSettingsPane({.settings = appState_.settings().general(),
                                             .advancedSettings = appState_.settings().advanced(),
                                             .loginItem = loginItem_,
                                             .fileAccess = SecurityScopedResources::system(),
                                             .host = host_});
         }},
        {SettingsNavigationIdentifier::about,
         [this] {
             return new AboutSettingsPane({.updates = updateSettings_,
                                           .workspace = workspace_,
                                           .pasteboard = pasteboard_,
                                           .host = host_,
                                           .bundle = Bundle::main(),
                                           .constants = Constants::main(),
                                           .mainLoop = mainExecutor()});
         }},
        {SettingsNavigationIdentifier::developer,
         [this] {
             // The flags are taken from the triggers settings, the same object the Triggers pane
             // receives as its manager.
             return new DeveloperSettingsPane({.flags = appState_.settings().triggers().featureFlags(),
                                               .liveState = liveState_,
                                               .loop = RunLoop::main()});
         }},
        {SettingsNavigationIdentifier::advanced,
         [this] {
             // The screen capture pointer is read as the pane is made and kept by the inspector's
             // callbacks. If it is null at that moment, this pane goes on reporting no screen
             // recording permission, even if a capture object appears later; a pane made
             // afterwards picks it up.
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
        {SettingsNavigationIdentifier::triggers,
         [this] {
             return new TriggersSettingsPane({.manager = appState_.settings().triggers(),
                                              .itemCache = appState_.itemManager(),
                                              .mainLoop = mainExecutor(),
                                              .events = events_,
                                              .host = host_});
         }},
        {SettingsNavigationIdentifier::tools,
         [this] {
             // Works on the advanced settings and diagnostic logger that the Advanced pane is also
             // given. The relaunch callback ends by requesting termination, so anything that has
             // to survive it must be stored before it is called.
             return new ToolsSettingsPane({
                 .settings = appState_.settings().advanced(),
                 .logger = appState_.diagnosticLogger(),
                 .workspace = workspace_,
                 .mainLoop = mainExecutor(),
                 .onboardingPresented = appState_.onboardingPresented(),
                 .tools = maintenanceTools(appState_, accessibility_),
                 .defaults = defaults_,
                 .bundleLocalizations = StringCatalog::main().languages(),
                 .relaunch = [] { relaunchAfterThisProcess(); },
             });
         }},
        {SettingsNavigationIdentifier::displays,
         [this] {
             // The profile manager is fetched when the pane is made, and the capture callback
             // keeps a reference to it. That callback fills the caller's profile in place from the
             // settings and appearance as they are when it runs, not as they were when the pane
             // opened.
             ProfileManager& profiles = appState_.profileManager();
             return new DisplaySettingsPane({
                 .displaySettings = appState_.settings().displaySettings(),
                 .profiles = profiles,
                 .captureCurrentSettings =
                     [&appState = appState_, &profiles](Profile& profile) {
                         profiles.captureCurrentSettings(profile, appState.settings(), appState.appearanceManager());
                     },
                 .zelBarLocationOnHotkey = appState_.settings().general().zelBarLocationOnHotkey,
                 .host = host_,
             });
         }},
        {SettingsNavigationIdentifier::automation,
         [this] {
             return new AutomationSettingsPane({.workspace = workspace_,
                                                .notificationCenter = appState_.settings().advanced().notificationCenter(),
                                                .defaults = defaults_,
                                                .profiles = appState_.profileManager(),
                                                .consent = appState_.settingsURIConsent()});
         }},
    };
    panes.emplace(SettingsNavigationIdentifier::profiles, [this] {
        // The active space is asked of the window server at each call, so the pane can follow a
        // switch of spaces while it is open. The events_ argument is passed beside the
        // dependencies, not inside them.
        return new ProfileSettingsPane(
            {.profiles = appState_.profileManager(),
             .sources = {appState_.settings(), appState_.appearanceManager(), appState_.itemManager()},
             .screens = screens_,
             .bridging = Bridging(windowServer_),
             .workspace = workspace_,
             .activeSpace = [&windowServer = windowServer_] { return spaceInfo(windowServer, windowServer.getActiveSpace()); },
             .mainLoop = mainExecutor(),
             .panels = ProfileFilePanels::system()},
            events_);
    });
    // The Appearance pane's editor reads the menu bar's automatic hiding, and the Hotkeys pane lists the sections'
    // and items' hotkeys: both need the menu-bar manager.
    if (MenuBarManager* menuBar = appState_.menuBarManager()) {
        // The closure keeps the plain pointer tested above and does not test it again, so the
        // menu-bar manager must live as long as the table and the panes made from it.
        panes.emplace(SettingsNavigationIdentifier::menuBarAppearance, [this, menuBar] {
            return new MenuBarAppearanceSettingsPane(
                {.sources = appearanceEditorSources(appState_, *menuBar, host_, workspace_),
                 .events = events_,
                 .colorPanel = []() -> ColorPanel& { return ColorPanel::shared(); }});
        });
        // The pane gets the menu-bar manager itself as its source of sections, and that manager's
        // itemHotkeys for the item list. The profiles and their hotkeys come from the profile
        // manager, which is looked up only when the pane is made.
        panes.emplace(SettingsNavigationIdentifier::hotkeys, [this, menuBar] {
            ProfileManager& profiles = appState_.profileManager();
            return new HotkeysSettingsPane({.settings = appState_.settings().hotkeys(),
                                            .sections = *menuBar,
                                            .itemList = {.itemHotkeys = menuBar->itemHotkeys,
                                                         .itemCache = appState_.itemManager(),
                                                         .workspace = workspace_,
                                                         .imageCache = appState_.imageCache(),
                                                         .defaults = defaults_,
                                                         .events = events_,
                                                         .keyboard = keyboard_,
                                                         .sound = sound_},
                                            .profiles = profiles.profiles,
                                            .profileHotkeys = profiles.profileHotkeys});
        });
    }
    // The Simple mode pane places the layout bars, which follow the menu-bar manager's sections.
    if (MenuBarManager* menuBar = appState_.menuBarManager()) {
        // This pane is stored under an empty key, since it has no navigation identifier; a lookup
        // with std::nullopt finds it. The layout bars and reset dependencies are callbacks that
        // carry their own copy of layoutPanes_ and run when the pane asks for them, while the
        // reset inputs are read as the pane is made. A missing version string becomes empty text.
        panes.emplace(std::nullopt, [this, menuBar] {
            return new SimpleModeSettingsPane(
                {.settings = appState_.settings().general(),
                 .isMenuBarHiddenBySystem = menuBar->isMenuBarHiddenBySystemUserDefaults,
                 .layoutBars = [layoutPanes = layoutPanes_] { return layoutPanes->layoutBarsDependencies(); },
                 .layoutReset = [layoutPanes = layoutPanes_] { return layoutPanes->layoutResetDependencies(); },
                 .layoutResetInputs = layoutPanes_->layoutResetInputs(),
                 .loginItem = loginItem_,
                 .fileAccess = SecurityScopedResources::system(),
                 .permissions = appState_.permissions().allPermissions(),
                 .checkForUpdates = [&updates = appState_.updatesManager()] { updates.checkForUpdates(); },
                 .version = versionString().value_or("")});
        });
    }
    // The Layout pane follows the system's hiding of the menu bar, which the menu-bar manager reads, and edits the
    // spacers.
    MenuBarSpacerManager* spacers = appState_.spacerManager();
    // Both managers must be present, or the table has no entry for the layout pane. The closure
    // holds both pointers and a copy of layoutPanes_ but not this object, so making the pane does
    // not go through AppWindows.
    if (MenuBarManager* menuBar = appState_.menuBarManager(); menuBar && spacers) {
        panes.emplace(SettingsNavigationIdentifier::menuBarLayout, [layoutPanes = layoutPanes_, menuBar, spacers] {
            return layoutPanes->makeLayoutPane(*menuBar, *spacers);
        });
    }
    // Whoever looks up a pane must allow for an absent entry, because the panes that depend on the
    // two managers are left out, not replaced by empty makers.
    return panes;
}

}  // namespace vell
