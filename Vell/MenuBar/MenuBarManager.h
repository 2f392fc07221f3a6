#pragma once

#include "Platform/AppKit/AppWindow.h"
#include "Platform/AppKit/Responder.h"
#include "Platform/Concurrency/Clock.h"
#include "Platform/Concurrency/Lifetime.h"
#include "Platform/Concurrency/Observable.h"
#include "Platform/Concurrency/Publisher.h"
#include "Platform/Concurrency/Subscription.h"
#include "Platform/Concurrency/SubscriptionSet.h"
#include "Platform/Concurrency/Task.h"
#include "Platform/Concurrency/TaskHandle.h"
#include "Platform/Concurrency/TaskSet.h"
#include "Platform/Workspace/ActivationPolicy.h"
#include "Platform/Workspace/WorkspaceNotification.h"
#include "Shared/Diagnostics/DiagLog.h"
#include "Shared/WindowServer/WindowInfo.h"
#include "Vell/Foundation/SpaceInfo.h"
#include "Vell/Input/HotkeyAction.h"
#include "Vell/Input/KeyCombination.h"
#include "Vell/ItemManager/ControlItems/SectionControl.h"
#include "Vell/Items/MenuBarItemTag.h"
#include "Vell/MenuBar/MenuBarColorCapture.h"
#include "Vell/MenuBar/MenuBarEditors.h"
#include "Vell/MenuBar/MenuBarSection.h"
#include "Vell/MenuBar/PresentationMonitor.h"
#include "Vell/MenuBar/WallpaperChangeMonitor.h"
#include "Vell/Search/SearchPanel.h"
#include "Vell/Vocabulary/MenuBarAverageColorInfo.h"
#include "Vell/Vocabulary/RehideStrategy.h"
#include "Vell/ZelBar/ZelBar.h"

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <unordered_set>
#include <variant>
#include <vector>

namespace vell {

class AdvancedSettings;
class AppNavigationState;
class ApplicationActions;
class DisplaySettingsManager;
class Hotkey;
class ItemActivation;
class ItemAttentionMarks;
class ItemCacheSource;
class Menu;
class MenuBarAppearanceManager;
class MenuBarItemReader;
class Platform;
class ScreenCapture;
class WindowCapture;
class WindowServer;

// The menu bar as the person sees it: the three sections with their control items, the Zel bar, the search
// panel, the two editors, the wallpaper monitor and the presentation monitor, made once and never replaced; and
// the state of the section logic: show on hover, the last show, the hiding of the application menus and zen mode.
// Observable fields announce a change only when the value differs. It answers the actions of the application's
// own context menu, and the features' shows and hides of its sections. Main thread only.
class MenuBarManager final : public Responder, public SectionControl {
public:
    using Sections = std::array<std::unique_ptr<MenuBarSection>, 3>;

    // What the manager works with, all of which outlive it: the platform, what its control items work with (the
    // application among it, which the secondary context menu, the application menus' hiding and the observers ask
    // too), the hotkeys and per-display settings, the item cache it reads, the items it opens and the reader it
    // reads the bar with; the appearance in effect, the items' attention marks, where the person is in the
    // application's windows, the active Space, the hotkeys' actions, the profiles' writes of the per-item
    // hotkeys, and the screen capture the menu-bar colour is sampled through (none: nothing is sampled); and what
    // makes the Zel bar and what makes the search panel (none: no panel), each with the capture of windows it
    // samples the menu bar behind it through.
    struct Dependencies {
        Platform& platform;
        ControlItem::Dependencies controlItems;
        HotkeysSettings& hotkeys;
        DisplaySettingsManager& displays;
        ItemCacheSource& items;
        ItemActivation& activation;
        MenuBarItemReader& reader;
        MenuBarAppearanceManager& appearance;
        ItemAttentionMarks& images;
        AppNavigationState& navigation;
        const Observable<SpaceInfo>& activeSpace;
        Publisher<HotkeyAction> hotkeyActions;
        Publisher<std::monostate> itemHotkeysWrites;
        ScreenCapture* screenCapture;
        std::function<std::unique_ptr<ZelBar>(WindowCapture& windowCapture)> makeZelBar;
        std::function<std::unique_ptr<SearchPanel>(WindowCapture&)> makeSearchPanel = {};
    };

    explicit MenuBarManager(Dependencies dependencies);
    // Cancels the observation tasks, the subscriptions and the pending overflow checks; the pending activation of
    // an application-menus hiding is let go to run on.
    ~MenuBarManager() override;
    MenuBarManager(const MenuBarManager&) = delete;
    MenuBarManager& operator=(const MenuBarManager&) = delete;

    // Kept by the observers of the system's menu-bar hiding.
    Observable<bool> isMenuBarHiddenBySystem{false};
    Observable<bool> isMenuBarHiddenBySystemUserDefaults{false};
    // Whether a hover may show the hidden section; every hide allows it again.
    Observable<bool> showOnHoverAllowed{true};
    // The continuous-clock instant of the last effective show.
    Observable<std::optional<ContinuousInstant>> lastShowTimestamp{std::nullopt};
    // The application menus: hidden by this application at all, and at the person's request.
    Observable<bool> isHidingApplicationMenus{false};
    Observable<bool> isManuallyHidingApplicationMenus{false};
    // Whether the pending activation after a hiding takes the accessory policy instead of the regular one.
    Observable<bool> pendingHideActivationIsAccessory{false};
    Observable<bool> isZenModeActive{false};
    Observable<std::set<MenuBarSectionName>> sectionsRevealedBeforeZenMode{{}};
    Observable<bool> showOnHoverAllowedBeforeZenMode{true};
    Observable<bool> isZenModeEngagedAutomatically{false};
    // The application's settings window while it lists one.
    Observable<std::shared_ptr<AppWindow>> settingsWindow{nullptr};
    // The menu bar's average colour on the display with the active menu bar; none until measured.
    Observable<std::optional<MenuBarAverageColorInfo>> averageColorInfo{std::nullopt};

    // The per-item hotkeys, by item identifier (the text form of the item's tag): one for every live item but the
    // control items and items without a source process, and one for every stored identifier.
    Observable<std::map<std::string, std::shared_ptr<Hotkey>>> itemHotkeys{{}};
    // The item each per-item hotkey opens, by the hotkey's identity; only hotkeys with a combination after their
    // first change.
    Observable<std::map<const Hotkey*, std::string>> hotkeyItemMap{{}};

    // The observers' tasks and subscriptions, cancelled when the manager goes.
    TaskHandle<void> displayConfigurationsObservationTask;
    TaskHandle<void> settingsWindowObservationTask;
    TaskHandle<void> appearanceConfigurationObservationTask;
    TaskHandle<void> itemCacheHotkeyObservationTask;
    TaskHandle<void> hideDockIconWhenTogglingObservationTask;
    TaskHandle<void> attentionObservationTask;
    Subscription settingsWindowVisibilityCancellable;
    // The second activation after a hiding of the application menus, cancelled by the next hiding or showing.
    TaskHandle<void> hideApplicationMenusActivationTask;

    const Sections& sections() const { return sections_; }
    // The first section of the name; none for a name without a section.
    MenuBarSection* section(MenuBarSectionName name) const;
    // That section's control item, whether or not it is visible.
    ControlItem* controlItem(MenuBarSectionName name) const;

    // The sections as the features see them, by name.
    bool isEnabled(MenuBarSectionName name) const override;
    bool isHidden(MenuBarSectionName name) const override;
    std::shared_ptr<Hotkey> hotkey(MenuBarSectionName name) const override;
    bool isAnySectionShown() const override;
    void show(MenuBarSectionName name, bool byHotkey) override;
    void hide(MenuBarSectionName name) override;
    void toggle(MenuBarSectionName name, bool byHotkey) override;

    ZelBar& zelBarPanel() { return *zelBarPanel_; }
    const ZelBar& zelBarPanel() const { return *zelBarPanel_; }
    // Only for a manager made with a maker of the panel.
    SearchPanel& searchPanel() { return *searchPanel_; }
    // The editors the context menu opens, kept from here on; none until the application hands them over.
    void setEditors(std::unique_ptr<MenuBarEditors> editors) { editors_ = std::move(editors); }
    WallpaperChangeMonitor& wallpaperChangeMonitor() { return wallpaperChangeMonitor_; }
    const WallpaperChangeMonitor& wallpaperChangeMonitor() const { return wallpaperChangeMonitor_; }
    // Started on its own, by a later step of the application's set-up.
    PresentationMonitor& presentationMonitor() { return presentationMonitor_; }

    // Once, after the settings are set up: installs the observers, and for every section starts it, adds the
    // visible control item to the bar (enabled with "ShowZelIcon"), starts the control item's subscriptions and
    // takes its state as the section's desired state; then loads the per-item hotkeys and follows the item cache
    // for them.
    void start();

    // The observers (MenuBarManager+Observers.cpp): the system's menu-bar hiding, activations of other
    // applications, the hotkeys' actions and the profiles' writes of the per-item hotkeys, the settings window,
    // per-display settings, the Dock-icon setting, Spaces, screens, the appearance, attention and the control
    // items' states. Installed once by the start.
    void configureCancellables();
    // Hides the shown sections a moment after another application became active, unless the re-hide strategy,
    // the pointer or (smart) an open item menu says otherwise.
    void rehideOnApplicationActivation(const WorkspaceNotification& notification);
    void hideDockIconWhenTogglingDidChange(bool hideDockIcon);
    // Whether the pointer is in the menu bar of the active display (else the main one) or near the presented Zel
    // bar.
    bool isPointerInMenuBarOrNearZelBar() const;
    // Whether a menu of an item is open, asked of the item cache.
    Task<bool> checkItemMenusOpen();
    // Whether the Space the active menu bar's display shows is a full-screen one.
    bool isActiveSpaceFullscreen() const;

    // Zen mode (MenuBarManager+ZenMode.cpp): the concealable sections put away and hover off, until it ends and
    // puts back what it took. `engageZenMode` and `disengageZenMode` leave the automatic mark to their callers.
    void toggleZenMode();
    void engageZenMode();
    void disengageZenMode();
    // The presentation monitor's verdict: engages an automatic zen mode, or withdraws one it engaged.
    void updateAutomaticZenMode(bool isPresenting);

    // Attention (MenuBarManager+Attention.cpp).
    //
    // The concealed section whose cached items hold the tag; none for the visible section or an unknown item.
    MenuBarSection* concealedSection(const MenuBarItemTag& tag) const;

    // Application menus (MenuBarManager+ApplicationMenus.cpp).
    //
    // Makes this application active, twice (the second 25 ms later with the policy worked out again), so the menu
    // bar shows no application menus; nothing while they are hidden already. Before the start it only logs an
    // error.
    void hideApplicationMenus(bool isManual);
    // Gives up activation, with the accessory policy, so the frontmost application's menus return; always once
    // started, and before the start it only logs an error.
    void showApplicationMenus();
    void cancelHideApplicationMenusActivationTask();
    // For after every change of a control item's state: shows automatically hidden menus once no section is
    // shown inline, and hides them 50 ms later when a shown section overflows.
    void updateApplicationMenusVisibility();

    // The menu-bar colour (MenuBarManager+MenuBarColor*.cpp): the menu bar of each display sampled over its
    // wallpaper, while an adaptive appearance or the settings window needs it. Nothing of it logs.
    //
    // The colour and wallpaper palette of every display sampled; entries are added or replaced, never removed.
    Observable<std::map<DisplayID, MenuBarAverageColorInfo>> averageColors{{}};
    Observable<std::map<DisplayID, WallpaperPalette>> wallpaperPalettes{{}};
    // The refresh every 60 s while the settings window is visible, and every 30 s while an adaptive colour is
    // needed; both in the main loop's default mode.
    Subscription averageColorRefreshCancellable;
    Subscription adaptiveColorRefreshCancellable;
    // From screens-did-sleep to screens-did-wake: nothing is captured.
    bool areDisplaysAsleep = false;
    // The colours from before the displays slept, until the poll after wake ends.
    Observable<std::optional<std::map<DisplayID, MenuBarAverageColorInfo>>> sleepColorCache{std::nullopt};
    // The number of the latest capture batch; a batch publishes only while it is still the latest.
    std::int64_t captureGeneration = 0;
    // The poll every second after wake, and its progress.
    Subscription wakePollTimer;
    Observable<std::optional<std::map<DisplayID, MenuBarAverageColorInfo>>> wakePollPrevColors{std::nullopt};
    Observable<int> wakePollStableCount{0};
    Observable<bool> wakePollDidChange{false};
    Observable<std::optional<ContinuousInstant>> wakePollStartTime{std::nullopt};

    // What the appearance asks to be sampled: the average colour (an adaptive tint or background) and the
    // wallpaper palette (an adaptive gradient tint).
    MenuBarAdaptiveColorNeeds adaptiveColorNeeds();
    // One capture batch over the screens that need sampling, published as each display's result comes in.
    Task<void> updateAverageColors();
    // Batches one second apart, ten at most, until every screen has a colour (and, for an adaptive gradient, a
    // palette).
    Task<void> updateAverageColorsWithRetry();
    // One step of the poll after wake.
    Task<void> pollAfterWake();
    // Whether the display shows a menu bar: the accessibility element at its menu-bar window's origin is a menu
    // bar.
    static bool isMenuBarPresent(WindowServer& windowServer, std::span<const WindowInfo> windows, DisplayID displayID);

    // What the observers hand on of the system's state.
    //
    // Refreshes the colour while the settings window is visible, and stops when it is hidden.
    void handleSettingsWindowVisibility(bool isVisible);
    // Samples once when the settings window is visible or an adaptive colour is needed.
    void handleActiveSpaceOrScreenChange();
    // Keeps the colours and stops capturing.
    void handleScreensDidSleep();
    // Restores the kept colours and polls until the desktop is back, with an adaptive appearance.
    void handleScreensDidWake();
    // Follows the appearance configuration in effect, starting and stopping the adaptive refresh and the
    // wallpaper monitor, until the task is cancelled.
    Task<void> observeAppearanceConfiguration();

    // Per-item hotkeys (MenuBarManager+ItemHotkeys.cpp). Their combinations are stored under
    // "MenuBarItemHotkeys", a dictionary from item identifier to the JSON data of a key combination.
    //
    // Rebuilds itemHotkeys and hotkeyItemMap from the stored dictionary, read entry by entry (a value that does
    // not read gives a hotkey without a combination and is left stored as it is), and from the live items; the
    // hotkeys of identifiers in neither are unregistered and dropped. The rebuild's own assignments store
    // nothing. Run at the end of set-up, 0.5 s after the item cache last changed, and by the profiles after they
    // wrote the dictionary. Nothing before the start.
    void loadItemHotkeys();
    // Activates the first item of the current item cache with the identifier, without waiting; logs "Cannot open
    // menu bar item; no live item for identifier " and the identifier when there is none.
    void openMenuBarItem(const std::string& identifier);

    // The secondary context menu (MenuBarManager+SecondaryContextMenu.cpp).
    //
    // Builds the application's own context menu afresh and pops it up at `location` (AppKit's global space: origin
    // at the bottom left of the primary screen); returns once it is dismissed and the chosen action has been sent.
    void showSecondaryContextMenu(Point location);
    // The menu as it is shown now: the editors, the profiles, the settings and, when enabled, quit and restart.
    std::shared_ptr<Menu> createSecondaryContextMenu();
    // The menu's actions, by name (MenuBarManager+SecondaryContextMenuActions.cpp).
    bool tryToPerform(std::string_view action, const MenuItem& sender) override;

private:
    // One of the three sections, whose control item asks this manager for its shows and hides.
    std::unique_ptr<MenuBarSection> makeSection(MenuBarSectionName name, const Dependencies& dependencies);
    // The save step of one per-item hotkey: runs whenever its combination is set.
    void saveItemHotkey(const Hotkey& hotkey, const std::string& identifier);
    std::shared_ptr<Hotkey> makeItemHotkey(const std::string& identifier, std::optional<KeyCombination> combination);
    // Reloads the per-item hotkeys once the item cache has been quiet for 0.5 s.
    void observeItemCacheForHotkeys();

    void showAppearanceEditorPanel(const MenuItem& sender);
    void showLayoutEditorPanel(const MenuItem& sender);
    void applyProfileFromMenu(const MenuItem& sender);
    void quitFromSecondaryContextMenu(const MenuItem& sender);
    void restartFromSecondaryContextMenu(const MenuItem& sender);
    // Runs `work` on the main loop once it next runs in its default mode: after an open menu's tracking; not at
    // all once the timer it answers is cancelled.
    static TimerId performInDefaultMode(std::function<void()> work);

    static Task<void> runHideActivation(MenuBarManager* manager, bool isAccessory, bool isManual);
    static Task<void> checkApplicationMenusOverflow(MenuBarManager* manager, Screen screen, bool isHiddenShownInline,
                                                    bool isAlwaysHiddenShownInline);
    ActivationPolicy policyAfterHideActivation(bool isManual);
    void forgetApplicationMenusHiding();
    void observeGlobalMenuBarHiding(SubscriptionSet& subscriptions);
    static Task<void> rehideAfterActivation(MenuBarManager* manager, RehideStrategy strategy);
    // Shows the concealed section of an item that asks for attention, and clears the item's mark.
    static Task<void> surfaceItemsSeekingAttention(MenuBarManager& manager,
                                                   AsyncValues<std::unordered_set<MenuBarItemTag>> tags);
    void surfaceSection(const MenuBarItemTag& tag);

    // The menu-bar colour's own tasks, each ended with the manager.
    void startColorTask(Task<void> task);
    void publishColorSample(const MenuBarColorSample& sample, std::int64_t generation,
                            std::optional<DisplayID> activeMenuBarDisplay);
    bool isSettingsWindowVisible() const;
    // Every screen has a colour, and a palette when `needsPalette`.
    bool everyScreenSampled(bool needsPalette) const;
    void startAdaptiveRefresh();
    void stopAdaptiveRefresh();

    Platform& platform_;
    GeneralSettings& general_;
    AdvancedSettings& advanced_;
    HotkeysSettings& hotkeys_;
    DisplaySettingsManager& displays_;
    // What the secondary context menu, the application menus' hiding and the observers ask of the application:
    // the profiles, their choice and the restart, its activation and whether its own interface shows.
    ApplicationActions& application_;
    ItemCacheSource& items_;
    ItemActivation& activation_;
    MenuBarItemReader& reader_;
    MenuBarAppearanceManager& appearance_;
    ItemAttentionMarks& images_;
    AppNavigationState& navigation_;
    const Observable<SpaceInfo>& activeSpace_;
    const Publisher<HotkeyAction> hotkeyActions_;
    const Publisher<std::monostate> itemHotkeysWrites_;
    ScreenCapture* const screenCapture_;
    const std::string displayName_;
    const DiagLog diagLog_{"MenuBarManager"};
    bool isStarted_ = false;
    WallpaperChangeMonitor wallpaperChangeMonitor_;
    PresentationMonitor presentationMonitor_;
    // The search panel's and the Zel bar's capture of windows without the application's screen capture (a
    // manager made for tests).
    std::unique_ptr<WindowCapture> ownWindowCapture_;
    // The capture of windows the panels sample the menu bar through: the application's, else the manager's own.
    WindowCapture& panelsWindowCapture();
    const std::unique_ptr<SearchPanel> searchPanel_;
    const std::unique_ptr<ZelBar> zelBarPanel_;
    std::unique_ptr<MenuBarEditors> editors_;
    const Sections sections_;
    SubscriptionSet cancellables_;
    // The pending overflow checks, each on its own; those left when the manager goes are cancelled.
    TaskSet overflowChecks_;
    // True while loadItemHotkeys assigns combinations, which it read from the store and must not write back.
    bool isRebuildingItemHotkeys_ = false;
    Subscription itemCacheHotkeySubscription_;
    std::optional<TimerId> itemHotkeysReload_;
    // Read by a profile apply's completion, which the application runs on a later turn and cannot take back.
    const Lifetime lifetime_;
    TaskSet colorTasks_;
    // The rehides after another application's activation.
    TaskSet laterWork_;
    // The restarts left for the default run-loop mode, dropped if the manager goes first.
    SubscriptionSet pendingRestarts_;
};

}  // namespace vell
