#pragma once

#include "Platform/Concurrency/Clock.h"
#include "Platform/Concurrency/Executor.h"
#include "Platform/Concurrency/Observable.h"
#include "Platform/Concurrency/SubscriptionSet.h"
#include "Platform/Concurrency/TaskSet.h"
#include "Platform/Geometry/Geometry.h"
#include "Platform/Screens/Screen.h"
#include "Platform/WindowServer/WindowServerTypes.h"
#include "Shared/Diagnostics/DiagLog.h"
#include "Shared/WindowServer/WindowInfo.h"
#include "Vell/MenuBar/Appearance/MenuBarOverlay.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>

class QWidget;

namespace vell {

class MenuBarAppearanceManager;
class MenuBarOverlayPanelContentView;
struct MenuBarOverlayHost;
class WindowServer;

// The click-through panel over one display's menu bar that carries the menu bar's appearance: a Qt window the
// window layer shows to the window server, at the status level or just below it, on one Space of its display at a
// time. Each show checks that the panel is still on the Space its display shows and moves it there when it is not
// (re-homing). It turns transparent while the system hides the menu bar or Mission Control is up. Once closed it
// never shows again. Main thread only.
class MenuBarOverlayPanel final : public MenuBarOverlay {
public:
    enum class UpdateFlag { applicationMenuFrame };
    using UpdateFlags = std::set<UpdateFlag>;

    // The band below the menu bar that the panel covers too, for the shadow drawn there (points).
    static constexpr double kShadowBandHeight = 5;
    // How long show requests must stay quiet before the panel shows.
    static constexpr Duration kShowQuietPeriod = std::chrono::milliseconds(50);
    static constexpr Duration kShowRetryDelay = std::chrono::milliseconds(500);
    // The window's collection behaviour: stationary, left out of cycling, never full screen; on one Space only.
    static const std::uint64_t kCollectionBehavior;
    // How long Space changes must stay quiet before the panel shows again, and when it shows once more after that.
    static constexpr Duration kSpaceChangeQuietPeriod = std::chrono::milliseconds(100);
    static constexpr Duration kSpaceSwitchConfirmationDelay = std::chrono::milliseconds(1500);
    // How long arrivals on the active Space and releases of the mouse must stay quiet before an update.
    static constexpr Duration kClickQuietPeriod = std::chrono::milliseconds(50);
    static constexpr Duration kPeriodicCheckInterval = std::chrono::seconds(60);
    // The fresh readings of the application menus' frame after an application change: how many at most, how far
    // apart, how many equal ones in a row end them, and when only the main screen's panel goes on.
    static constexpr int kMaxApplicationMenuReadings = 10;
    static constexpr Duration kApplicationMenuReadingInterval = std::chrono::milliseconds(100);
    static constexpr int kSteadyApplicationMenuReadings = 3;
    static constexpr Duration kMainScreenCheckDelay = std::chrono::milliseconds(100);

    // Off screen until its first show.
    MenuBarOverlayPanel(Dependencies dependencies, Screen owningScreen);
    ~MenuBarOverlayPanel() override;
    // The overlay the appearance manager keeps, as the application's host makes it.
    static std::shared_ptr<MenuBarOverlay> make(Dependencies dependencies, Screen owningScreen);
    MenuBarOverlayPanel(const MenuBarOverlayPanel&) = delete;
    MenuBarOverlayPanel& operator=(const MenuBarOverlayPanel&) = delete;

    // A request to show; true leads to show() once requests have been quiet for kShowQuietPeriod. Every
    // assignment is told.
    Observable<bool> needsShow{false, Notify::always};
    // The Mission Control detector's judgement, as last told; set it with setMissionControlActive.
    Observable<bool> isMissionControlActive{false};
    // The menu-bar manager's isMenuBarHiddenBySystem, as last told.
    bool cachedIsMenuBarHiddenBySystem = false;
    // Pending update requests; every assignment is told.
    Observable<UpdateFlags> updateFlags{UpdateFlags{}, Notify::always};
    // The frame of the frontmost application's menus on the owning screen; every assignment is told.
    Observable<std::optional<Rect>> applicationMenuFrame{std::nullopt, Notify::always};
    // Whether the panel's window is on the active Space; told at each change.
    Observable<bool> isOnActiveSpace{false};

    // Stores the judgement, then applies the visibility rule.
    void setMissionControlActive(bool active);

    // Orders the panel in over the menu bar, re-homing it onto its display's current Space first when it is off it;
    // without a menu bar to cover (or its height), tries again after kShowRetryDelay.
    void show();
    // Whether the window list holds the owning screen's menu bar; logs why not.
    bool hasValidMenuBar(std::span<const WindowInfo> windows, bool forUpdate) const;
    // Whether the panel is off the Space its display shows now.
    bool isStranded() const;
    // The status level while the mode in force draws neither tint, shape nor background; one below otherwise.
    void updateWindowLevel();
    // Transparent while the system hides the menu bar or Mission Control is up; opaque otherwise.
    void updateAlphaValue();
    void scheduleShowRetry();
    // Sets needsShow.
    void requestShow() override;
    // Ends every task and subscription and takes the panel off screen for good.
    void close() override;

    // The reactions to the system (MenuBarOverlayPanel+Updates.cpp).
    //
    // After a Space change: Mission Control is no longer judged up, and the panel shows at once and again after
    // kSpaceSwitchConfirmationDelay, so that it comes onto the Space its display shows now.
    void activeSpaceDidChange();
    void scheduleSpaceSwitchConfirmation();
    // After the application in front changed: reads the application menus' frame afresh until it settles; only the
    // main screen's panel goes on past its first reading.
    void refreshApplicationMenuFrame();
    // Every kPeriodicCheckInterval: an update on the active Space, a show off it when the panel is stranded.
    void periodicCheck();
    // Reads again whether the window is on the active Space.
    void refreshIsOnActiveSpace();

    const Screen& owningScreen() const { return owningScreen_; }
    const std::weak_ptr<const MenuBarOverlayHost>& host() const { return dependencies_.host; }
    MenuBarAppearanceManager& appearanceManager() const { return dependencies_.appearanceManager; }
    // The Qt window; none once closed.
    QWidget* window() const { return window_.get(); }
    // The panel whose window that is; none for any other window.
    static MenuBarOverlayPanel* of(const QWidget* window);
    // What fills the window: the drawing view, or the container that holds it above its background glass; none
    // once closed.
    QWidget* contentView() const { return contentView_; }
    // Puts `view` in the window, filling it, in place of the content view, which leaves the window and is the
    // caller's again.
    void setContentView(QWidget* view);
    // The drawing view, wherever it lies in the window; none once closed.
    MenuBarOverlayPanelContentView* drawingView() const { return drawingView_; }
    // The window server's number of the panel's window; 0 while it is not in.
    WindowID windowNumber() const;
    // The panel as the logs name it.
    std::string description() const;

private:
    void configureCancellables();
    void followSpaces(SubscriptionSet& cancellables);
    void followApplications(SubscriptionSet& cancellables);
    void followClicks(SubscriptionSet& cancellables);
    void startObservations(const MenuBarOverlayHost& host);
    void requestUpdate(UpdateFlag flag);
    void pollApplicationMenuFrame();
    void cancelApplicationMenuRefresh();
    std::optional<Rect> readApplicationMenuFrame(bool bypassingCache) const;
    void performUpdates(const UpdateFlags& flags);
    void updateApplicationMenuFrame();
    std::vector<WindowInfo> onScreenWindows() const;
    // The frame over the menu bar of height `menuBarHeight` and the band below it, in the window server's space.
    Rect shownBounds(double menuBarHeight) const;
    void cancelShowRetry();

    const DiagLog diagLog_{"MenuBarOverlayPanel"};
    Dependencies dependencies_;
    const Screen owningScreen_;
    std::unique_ptr<QWidget> window_;
    QWidget* contentView_ = nullptr;  // a child of the window
    MenuBarOverlayPanelContentView* drawingView_ = nullptr;
    SubscriptionSet cancellables_;
    SubscriptionSet observations_;
    TimerId showRetry_ = 0;
    TimerId spaceSwitchConfirmation_ = 0;
    // The refresh of the application menus' frame under way: its next reading, the readings made, the frame it
    // published last and how many readings in a row found that frame again.
    struct ApplicationMenuRefresh {
        TimerId nextReading = 0;
        int readings = 0;
        std::optional<Rect> published;
        int steadyReadings = 0;
    };
    ApplicationMenuRefresh applicationMenuRefresh_;
    TimerId mainScreenCheck_ = 0;
    bool isClosed_ = false;
    // The work the panel leaves to a later turn, which does not run once the panel is gone.
    TaskSet laterTurns_;
};

}  // namespace vell
