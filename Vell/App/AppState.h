#pragma once

#include "Platform/Concurrency/Observable.h"
#include "Platform/Concurrency/PassthroughSubject.h"
#include "Platform/Concurrency/Subscription.h"
#include "Platform/Concurrency/Task.h"
#include "Platform/Concurrency/TaskHandle.h"
#include "Platform/Concurrency/TaskSet.h"
#include "Platform/Workspace/ActivationPolicy.h"
#include "Shared/Diagnostics/DiagLog.h"
#include "Vell/App/AppTriggerHost.h"
#include "Vell/App/ServiceConnections.h"
#include "Vell/App/UpdatesManager.h"
#include "Vell/App/UserNotificationManager.h"
#include "Vell/Foundation/AppNavigationState.h"
#include "Vell/Foundation/ApplicationActions.h"
#include "Vell/Foundation/OnboardingFlow.h"
#include "Vell/Foundation/SpaceInfo.h"
#include "Vell/ImageCache/MenuBarItemImageCache.h"
#include "Vell/ImageCache/MenuBarPictureContext.h"
#include "Vell/Input/HIDEvents/HIDEventManager.h"
#include "Vell/Input/HotkeyAction.h"
#include "Vell/Input/HotkeyResponder.h"
#include "Vell/ItemGroups/MenuBarItemGroupManager.h"
#include "Vell/ItemManager/ControlItems/SectionControlItems.h"
#include "Vell/ItemManager/MenuBarItemManager.h"
#include "Vell/MenuBar/Appearance/MenuBarAppearanceManager.h"
#include "Vell/MenuBar/MenuBarManager.h"
#include "Vell/MenuBar/MenuBarSpacerManager.h"
#include "Vell/MenuBar/Spacing/MenuBarItemSpacingManager.h"
#include "Vell/Profiles/ProfileManager.h"
#include "Vell/Search/SearchPanelHost.h"
#include "Vell/Settings/PermissionsManaging.h"
#include "Vell/UI/Layout/LayoutEditorMoveHost.h"
#include "Vell/URLScheme/SettingsURIConsent.h"
#include "Vell/Vocabulary/ZelWindowIdentifier.h"
#include "Vell/ZelBar/ZelBarHost.h"

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace vell {

class AppPermissions;
class Constants;
class DiagnosticLogger;
class MenuBarEditorPanels;
class MenuBarItemReader;
struct MenuBarOverlayHost;
class NotificationCenter;
class Platform;
class ScreenCapture;
class Screens;
class StringCatalog;
class WindowServer;
class Workspace;

// A restart of the application, asked for.
struct RelaunchRequest {};
class AppSettings;
class UserDefaults;

// The owner of the application's long-lived managers, for the life of the process; the managers reach each
// other through it. It owns the settings container and the permissions (made by the assembler in that order,
// settings first, and handed over), the spacing manager, the item manager and the profile manager, each set
// when it is made and never replaced, and the item groups; and it hands on the actions the hotkeys, the
// onboarding and the window requests ask for to the parts of the application that carry them out. It answers what
// the menus and control items ask of the application (ApplicationActions), what the application's windows ask of
// the onboarding (OnboardingFlow), and what the image cache and the item manager ask of the menu bar, made after
// them (MenuBarPictureContext, SectionControlItems); it carries out what the hotkeys are bound to
// (HotkeyResponder) and answers the search panel (SearchPanelHost), the Zel bar (ZelBarHost) and the layout
// editor's moves (LayoutEditorMoveHost).
class AppState final : public std::enable_shared_from_this<AppState>,
                       public ApplicationActions,
                       public OnboardingFlow,
                       public MenuBarPictureContext,
                       public SectionControlItems,
                       public HotkeyResponder,
                       public SearchPanelHost,
                       public ZelBarHost,
                       public LayoutEditorMoveHost {
public:
    // Whoever fills one in includes AppSettings.h and AppPermissions.h.
    struct Managers {
        // The platform the state and what it makes of its own work on; it outlives the state.
        Platform& platform;
        // The reader the managers read the live items with, kept until they are gone; none when they were given
        // one their maker keeps.
        std::unique_ptr<MenuBarItemReader> itemReader;
        std::unique_ptr<AppSettings> settings;
        std::unique_ptr<AppPermissions> permissions;
        std::unique_ptr<MenuBarItemSpacingManager> spacingManager;
        std::unique_ptr<MenuBarItemManager> itemManager;
        std::unique_ptr<ProfileManager> profileManager;
        // Makes the image cache from what the state wires it with, once the state's own parts are made; without it
        // the cache is a plain one wired to nothing.
        std::function<std::unique_ptr<MenuBarItemImageCache>(const MenuBarItemImageCache::Dependencies&)> imageCache;
        // None when not given: then no window is a spacer's and the set-up makes no spacer.
        std::unique_ptr<MenuBarSpacerManager> spacerManager;
        // The application's settings domain, where the navigation state and the onboarding keep their keys; the
        // standard one when none is given.
        UserDefaults* defaults = nullptr;
        // The diagnostic logger, the process's shared one when none is given; the service connections the set-up
        // starts, which the state keeps, made over that logger when none are given.
        std::shared_ptr<DiagnosticLogger> logger;
        std::unique_ptr<ServiceConnections> services;
        // Where the active Space and the number of screens are read at creation; without them the state starts
        // on Space 0 with no screen.
        WindowServer* windowServer = nullptr;
        Screens* screens = nullptr;
        // Where the appearance hears of Space changes; without it the appearance follows none.
        Workspace* workspace = nullptr;
        // The application's screen capture, which the menu bar's tooltips ask for permission; without one they
        // never show.
        ScreenCapture* screenCapture = nullptr;
    };

    // What the application's own state is made from: the platform and the process-wide objects its managers take.
    struct Facilities {
        Platform& platform;
        NotificationCenter& notifications;
        const Constants& constants;
        ScreenCapture& screenCapture;
        const StringCatalog& strings;
        UserDefaults& defaults;
        UserDefaults& systemDefaults;
    };

    // The application's state with every manager made, in this order and none of them given the state: the service
    // connections, the item reader, the settings, the permissions, the item spacing, the item manager, the spacers
    // and the profiles; the navigation state, the appearance, the item groups (loaded from the settings domain), the
    // updates and the user notifications are the state's own; then the image cache (reading the navigation state,
    // the settings, the permissions, the capture service, the item manager's cache and moves, and the menu bar
    // through the state); last the menu-bar manager with its sections, control items and presentation monitor (reading the
    // item manager's cache and opening its items, reading the appearance, the image cache's attention marks, the
    // navigation state and the active Space, hearing the hotkeys' actions and the profiles' writes of the
    // per-item hotkeys, and asking the state as the application's actions) (AppState+Creation.cpp).
    static std::shared_ptr<AppState> create(const Facilities& facilities);

    explicit AppState(Managers managers);
    // What applying a profile changes: the state's settings, item spacing, item manager and appearance
    // (AppState+Creation.cpp).
    ProfileManager::ApplyTargets profileApplyTargets();

    ~AppState();
    AppState(const AppState&) = delete;
    AppState& operator=(const AppState&) = delete;

    // Stops the process with a message when it was made without them.
    AppSettings& settings() const;
    AppPermissions& permissions() const;
    MenuBarItemSpacingManager& spacingManager() const { return *spacingManager_; }
    MenuBarItemManager& itemManager() const { return *itemManager_; }
    ProfileManager& profileManager() const { return *profileManager_; }
    MenuBarItemGroupManager& itemGroupManager() { return itemGroupManager_; }
    // None when the state was made without one.
    MenuBarSpacerManager* spacerManager() const { return spacerManager_.get(); }
    UpdatesManager& updatesManager() { return updatesManager_; }
    MenuBarItemImageCache& imageCache() const { return *imageCache_; }
    MenuBarAppearanceManager& appearanceManager() { return appearanceManager_; }
    AppNavigationState& navigationState() { return navigationState_; }
    UserNotificationManager& userNotificationManager() { return userNotificationManager_; }
    // The person's answers about senders of settings commands, kept for the life of the process: the URL entry
    // asks through it, the Automation pane shows and forgets its denials.
    SettingsURIConsent& settingsURIConsent() { return settingsURIConsent_; }
    // The application's own handling of the person's clicks and scrolling in the menu bar, which synthetic
    // clicks and moves turn off around themselves.
    HIDEventManager& hidEventManager() { return hidEventManager_; }
    // What a HID event manager is made from: the platform given, the state's settings, item manager and menu-bar
    // manager (once made), and the screen capture given (AppState+Creation.cpp).
    HIDEventManager::Dependencies hidEventManagerDependencies(Platform& platform, ScreenCapture* screenCapture);
    // The diagnostic log the state's settings drive.
    const DiagnosticLogger& diagnosticLogger() const { return *services_.logger; }
    // The application's screen capture, when it was given one.
    ScreenCapture* screenCapture() const { return screenCapture_; }
    // The capture service's connection the set-up starts: the one given, else the process's shared one.
    Corvin::Connection& captureService() const;

    // The sections and their control items; none until the application hands them over at launch.
    MenuBarManager* menuBarManager() const { return menuBarManager_.get(); }
    // The editors' popovers the manager keeps; none until the set-up hands it them (AppState+EditorPanels.cpp).
    MenuBarEditorPanels* editorPanels() const { return editorPanels_; }
    // The overlay panels' host lends the manager's state, and the editors' popovers are the manager's, so both go
    // with the manager they were made for.
    void setMenuBarManager(std::unique_ptr<MenuBarManager> manager) {
        overlayHost_.reset();
        editorPanels_ = nullptr;
        menuBarManager_ = std::move(manager);
    }
    // What a menu-bar manager is made from: the platform, the constants and the display name given, and the
    // state's own settings, managers, navigation state, active Space, hotkey actions, the profiles' writes of the
    // per-item hotkeys and the screen capture, and the state itself as the application's actions
    // (AppState+Creation.cpp).
    MenuBarManager::Dependencies menuBarManagerDependencies(Platform& platform, const Constants& constants,
                                                            std::string displayName);
    // What the image cache is made from: the navigation state, the advanced settings, the screen-recording
    // permission, the capture service, the item manager's cache and moves, the state itself for the menu bar, and
    // the platform's screens, window server, workspace and host (AppState+Creation.cpp).
    MenuBarItemImageCache::Dependencies imageCacheDependencies();
    // What the image cache asks of the menu bar, from the menu-bar manager; nothing without one
    // (AppState+MenuBarPictures.cpp).
    std::optional<DisplayID> zelBarDisplayID() const override;
    std::optional<MenuBarSectionName> zelBarSection() const override;
    Subscription observeAverageColor(
        std::function<void(const std::optional<MenuBarAverageColorInfo>&)> observer) override;
    // What the item manager asks of the sections, from the menu-bar manager; nothing without one
    // (AppState+SectionControlItems.cpp).
    ControlItem* controlItem(MenuBarSectionName name) const override;
    void closeZelBar() override;
    // What the item manager works with once started: the settings, the item spacing, the state itself for the
    // sections, the profiles, the spacers when there are any, the image cache, the HID event manager, the user
    // notifications, the drag flag, the navigation state and the item groups (AppState+Creation.cpp).
    MenuBarItemManager::Collaborators itemManagerCollaborators();

    // Every setting the settings' reset covers back to its built-in value, as the person's edits would set it: the
    // general, advanced, hotkey and per-display settings, then the menu bar's shared appearance and the items'
    // failure marks. Triggers, profiles, per-item hotkeys, the update channel and the language stay
    // (AppState+SettingsReset.cpp).
    void resetAllSettings();

    // The menu-bar manager's step of the set-up: starts it; nothing without one (AppState+Setup.cpp).
    void startMenuBarManager();

    // The Space the active menu bar's display shows; a Space of type 2 is a full-screen one.
    Observable<SpaceInfo> activeSpace;
    // True while the person drags a menu-bar item.
    Observable<bool> isDraggingMenuBarItem{false};
    // The sheets the settings window shows while these are true; the window clears them when they are answered.
    Observable<bool> isUpdateConsentPresented{false};
    Observable<bool> isOnboardingPresented{false};
    // The application's own windows believed open: openWindow adds, dismissWindow removes.
    Observable<std::set<ZelWindowIdentifier>> openWindows{{}};
    // The number of screens last handled: those attached at creation, until the screen observer counts anew.
    Observable<std::int64_t> lastKnownScreenCount;

    // Makes the application active, whichever application is active now. With a policy, the application takes
    // it first; a regular one cancels a pending accessory activation of the menu-bar manager's application-menus
    // hiding (AppState+Activation.cpp).
    void activate(std::optional<ActivationPolicy> policy) override;
    // While the settings, search or Zel-bar interface is presented, or the settings or permissions window is
    // among the open windows.
    bool hasVisibleAppUI() override;

    // What the search panel asks while it is open (AppState+SearchPanel.cpp).
    std::vector<MenuBarItem> managedItems() const override;
    std::optional<ContinuousInstant> lastMoveOperationTimestamp() const override;
    Task<void> rehideTemporarilyShownItems() override;
    Task<void> cacheItemsIfNeeded() override;
    Task<void> updateImageCache() override;
    void logImageCacheStatus(const std::string& reason) override;
    void pruneFallbackIcons() override;
    void openSettingsWindow() override;
    const ItemCache& itemCache() const override;
    Subscription observeItemCache(std::function<void()> observer) const override;
    AdvancedSettings& advancedSettings() override;
    std::optional<bool> isSectionEnabled(MenuBarSectionName name) const override;
    Task<void> activateItem(const MenuBarItem& item, DisplayID displayID) override;
    std::optional<CapturedImage> itemImage(const MenuBarItemTag& tag) override;
    ImageRef fallbackIcon(const MenuBarItem& item) override;
    MenuBarItemContainerDependencies itemContainerDependencies(Host& system) override;

    // What the Zel bar asks (AppState+ZelBar.cpp); the search panel's answers above serve it too.
    DisplayZelBarConfiguration displayZelBarConfiguration(DisplayID display) const override;
    bool isZelBarLocationOnHotkey() const override;
    bool isMouseInsideEmptyMenuBarSpace(const Screen& screen) const override;
    ZelBarContentSources zelBarContentDependencies(
        Platform& platform, const Observable<std::optional<MenuBarAverageColorInfo>>& colorInfo,
        MenuBarSectionName section, DisplayID display) override;
    bool prepareImagesForDisplay(DisplayID display, MenuBarSectionName section) override;
    Task<void> recaptureSection(MenuBarSectionName section, DisplayID display) override;
    void hideSection(MenuBarSectionName section) override;
    Task<void> waitUntilZelBarInvisible(Duration timeout) override;
    Task<std::vector<MenuBarItem>> onScreenMenuBarItems(DisplayID display) override;
    bool isWindowOnAnyDisplay(WindowID window) const override;
    Task<void> clickInPlace(MenuBarItem item, std::uint32_t button) override;
    Task<TemporaryShowResult> temporarilyShow(MenuBarItem item, std::uint32_t button, std::optional<DisplayID> display,
                                              bool clickPromptly) override;

    // What the layout editor's moves ask (AppState+LayoutEditorMoves.cpp).
    MenuBarItemManager& layoutEditorItemManager() override { return itemManager(); }
    MenuBarManager* layoutEditorMenuBarManager() override { return menuBarManager(); }
    MenuBarItemImageCache& layoutEditorImageCache() override { return imageCache(); }
    MenuBarItemGroupManager& layoutEditorItemGroups() override { return itemGroupManager(); }
    Task<MoveFailureDiagnosticReport> moveFailureReport(MoveFailureDiagnosticReport::Failure failure) override;

    // A pressed hotkey's action: a profile hotkey switches to its profile (not while a profile's layout is being
    // applied, nor to the active one), an item hotkey opens its item, any other performs its action
    // (AppState+Hotkeys.cpp).
    void hotkeyPressed(const Hotkey& hotkey) override;
    // Performs one of the first seven actions: toggles a section (and, when it is left shown, stops hover from
    // showing until the next hide), the search panel, the active display's Zel bar, the application menus,
    // automatic rehiding or zen mode, the last two with a feedback notification ("HotkeyToggleFeedback") that
    // replaces the one before. The per-profile and per-item actions do nothing here.
    void perform(HotkeyAction action);
    // The zen-mode hotkey asks for its action here; the menu-bar manager, which owns zen mode, listens.
    void performHotkeyAction(HotkeyAction action) { hotkeyActions_.send(action); }
    Publisher<HotkeyAction> hotkeyActions() const { return hotkeyActions_.publisher(); }

    // The continue action of the permissions window: dismisses it and marks onboarding as seen and the first
    // launch as completed. With the required permissions granted it runs the set-up, activates the application
    // and opens the settings window; without them it shows the permissions window again. Only starts tasks.
    void completeOnboarding() override;

    // Opens a window by its identifier, from a task that holds this state weakly: a window not yet among the
    // open ones is added, asked for from the windows' owner (which listens to windowRequests) and, 100 ms later,
    // the application is activated with the regular policy; an open one only activates the application.
    void openWindow(ZelWindowIdentifier identifier);
    Publisher<ZelWindowIdentifier> windowRequests() const { return windowRequests_.publisher(); }
    // Closes a window by its identifier, from a task that holds this state weakly: it leaves the open windows and
    // the windows' owner, listening to windowDismissals, closes it. The activation policy stays.
    void dismissWindow(ZelWindowIdentifier identifier);
    Publisher<ZelWindowIdentifier> windowDismissals() const { return windowDismissals_.publisher(); }
    // Shows the onboarding tour in the settings window unless it was finished ("hasSeenOnboarding").
    void showOnboardingIfNeeded() override;
    // The two sheets' flags, as the settings window sees them.
    Observable<bool>& updateConsentPresented() override { return isUpdateConsentPresented; }
    Observable<bool>& onboardingPresented() override { return isOnboardingPresented; }
    // After 100 ms, activates the application with the regular policy, then dismisses the settings window and
    // opens the permissions window; nothing when the state is gone by then.
    static Task<void> showPermissionsWindow(std::weak_ptr<AppState> weakState);

    // Restarts the application, once: a second request while the first is under way (isRestarting) does
    // nothing. The application core carries it out (Relaunch.h) and listens to relaunchRequests; a failed
    // relaunch sets isRestarting back to false, so a later one tries again.
    void relaunch() override;
    Observable<bool> isRestarting{false};
    Publisher<RelaunchRequest> relaunchRequests() const { return relaunchRequests_.publisher(); }

    // Brings the managers to life: runs the one set-up sequence (or waits for the one under way), which starts
    // diagnostic logging, sets up the settings and the menu-bar manager, starts the item service (awaited) and
    // the capture service (not awaited), sets up the appearance, the HID events, the item manager, the image
    // cache, the spacers (loaded, then their status items made), the presentation monitor, the updates and the
    // user notifications; then switches the application to the regular policy and, 50 ms later, back to the
    // accessory policy (AppState+Setup.cpp). The caller keeps the state alive until it has finished.
    Task<void> performSetup();

    // What the menus and control items ask of the application (AppState+ApplicationActions.cpp).
    const Observable<bool>& draggingMenuBarItem() const override { return isDraggingMenuBarItem; }
    std::shared_ptr<Menu> profilesMenu(Responder* target) const override;
    void applyProfileFromMenu(const UUID& id, ProfileFailure onFailure) override;
    void showSearchPanel() override;
    void checkForUpdates() override { updatesManager_.checkForUpdates(); }

    // A line at DEBUG level under the state's own category, "AppState".
    void logDebug(std::string message) const;

private:
    struct Services {
        std::shared_ptr<DiagnosticLogger> logger;
        std::unique_ptr<ServiceConnections> connections;
    };
    static Services servicesFrom(Managers& managers);

    static Task<void> runSetupSequence(std::weak_ptr<AppState> weakState);
    // Starts a window operation's task on the main loop; the operations still waiting end with this state.
    void startWindowTask(Task<void> task);
    Task<void> setUpUntilItemManager();
    void setUpFromItemManager();
    // What the appearance manager's overlay panels need of the application, from the menu-bar manager and the
    // platform; none without a menu-bar manager (AppState+Appearance.cpp).
    void makeOverlayHost(Platform& platform);
    // Gives the menu-bar manager's appearance editor panel its editor, on the platform's events and host; nothing
    // without a menu-bar manager (AppState+EditorPanels.cpp). The layout editor shows the Layout pane, which the
    // application's windows give it (AppLayoutPanes).
    void setUpEditorPanels(Platform& platform);
    // Hands the appearance manager the overlay panels' host, when there is one, then loads the stored appearance
    // and starts its observers.
    void setUpAppearanceManager();
    // The last step of the set-up: the observers that keep the active Space, the frontmost and settings-window
    // flags, the drag flag, the pictures and the screen count current (AppState+Observers.cpp). Once only.
    void configureCancellables();

    // First, so that it outlasts every manager that holds a connection.
    const Services services_;
    const std::unique_ptr<MenuBarItemReader> itemReader_;
    const std::unique_ptr<AppSettings> settings_;
    const std::unique_ptr<AppPermissions> permissions_;
    const std::unique_ptr<MenuBarItemSpacingManager> spacingManager_;
    const std::unique_ptr<MenuBarItemManager> itemManager_;
    const std::unique_ptr<ProfileManager> profileManager_;
    // Made last in the state's construction, from its own parts.
    std::unique_ptr<MenuBarItemImageCache> imageCache_;
    const std::unique_ptr<MenuBarSpacerManager> spacerManager_;
    Platform& platform_;
    ScreenCapture* const screenCapture_;
    UserDefaults& defaults_;
    MenuBarAppearanceManager appearanceManager_;
    MenuBarItemGroupManager itemGroupManager_;
    AppNavigationState navigationState_;
    SettingsURIConsent settingsURIConsent_;
    const DiagLog diagLog_{"AppState"};
    PassthroughSubject<HotkeyAction> hotkeyActions_;
    PassthroughSubject<ZelWindowIdentifier> windowRequests_;
    PassthroughSubject<ZelWindowIdentifier> windowDismissals_;
    PassthroughSubject<RelaunchRequest> relaunchRequests_;
    TaskHandle<void> setupTask_;
    TaskSet windowTasks_;
    TaskSet profileChoiceTasks_;
    // Before the updates manager, which posts through it.
    UserNotificationManager userNotificationManager_;
    UpdatesManager updatesManager_;
    // Before the HID event manager, which reads it.
    std::unique_ptr<MenuBarManager> menuBarManager_;
    MenuBarEditorPanels* editorPanels_ = nullptr;
    // After the menu-bar manager, whose state it lends the overlay panels, so that it goes first.
    std::shared_ptr<const MenuBarOverlayHost> overlayHost_;
    HIDEventManager hidEventManager_;
    std::vector<Subscription> cancellables_;
    TaskHandle<void> hidEventManagerObservationTask_;
    TaskHandle<void> navigationStateObservationTask_;
    TaskHandle<void> screenParametersObservationTask_;
    // Last, so that it goes first; the triggers reach it only through a pointer sharing the state's life.
    AppTriggerHost triggerHost_{*this};
};

}  // namespace vell
