#pragma once

#include "Platform/Concurrency/Clock.h"
#include "Platform/Concurrency/SubscriptionSet.h"
#include "Platform/Concurrency/TaskHandle.h"
#include "Platform/Concurrency/TaskSet.h"
#include "Platform/Geometry/Geometry.h"
#include "Platform/Screens/Screen.h"
#include "Shared/Diagnostics/DiagLog.h"
#include "Vell/Vocabulary/MenuBarSectionName.h"
#include "Vell/Vocabulary/ZelBarLocation.h"
#include "Vell/ZelBar/ZelBar.h"
#include "Vell/ZelBar/ZelBarColorManager.h"
#include "Vell/ZelBar/ZelBarPanelWindowState.h"

#include <memory>
#include <optional>
#include <string>

class QWidget;

namespace vell {

class AppNavigationState;
class Platform;
class WindowCapture;
class ZelBarHost;
class ZelBarPanelWindow;

// The Zel bar's panel, one for the process, made by the application and owned by the menu-bar manager: a window
// just below the menu bar of one screen that shows one hidden section's items as pictures (ZelBarContentView),
// sized to that content and placed by the display's location (ZelBarPlacement.h). Each show makes a new content,
// places the bar, samples the menu bar's colour behind it, brings it to the front without activating the
// application and starts the refresh that puts temporarily shown items back and recaptures the section half a
// second later. A change of Space or of the screens at least a second after the last show hides the section, which
// closes the bar. Without the application (before set-up, or once it has gone) a show does nothing and a close
// leaves the navigation state alone. Its Qt window is made at the first show. Main thread only.
class ZelBarPanel final : public ZelBar {
public:
    static constexpr Duration kChangeGrace = std::chrono::seconds(1);
    static constexpr Duration kRecaptureDelay = std::chrono::milliseconds(500);

    // All of which outlive the panel: the navigation state, the platform bound to the process, the capture the
    // colour is sampled through, and the application's display name the window is titled after.
    struct Dependencies {
        AppNavigationState& navigation;
        Platform& platform;
        WindowCapture& windowCapture;
        std::string displayName;
    };

    explicit ZelBarPanel(Dependencies dependencies);
    ~ZelBarPanel() override;
    ZelBarPanel(const ZelBarPanel&) = delete;
    ZelBarPanel& operator=(const ZelBarPanel&) = delete;

    // Gives the panel the application, then runs its own set-up and hands itself to its colour manager, whose
    // set-up follows. Once.
    void setUp(std::weak_ptr<ZelBarHost> host) override;
    // Follows the Spaces and the screens, and its own size.
    void performSetup();

    // The caller passes the section the bar shows and the screen with the active menu bar.
    void show(MenuBarSectionName section, const Screen& screen, bool triggeredByHotkey) override;
    void close() override;
    // After a change of Space or of the screens.
    void hideSectionAndClose();

    // Where the bar's frame origin goes on the screen for the location, at its current size.
    Point origin(ZelBarLocation location, const Screen& screen, ZelBarHost& host) const;

    std::optional<MenuBarSectionName> currentSection() const override { return currentSection_; }
    std::optional<Screen> screen() const override { return isPresented() ? windowState_.screen.get() : std::nullopt; }
    bool hotkeyLocationOverride() const override { return hotkeyLocationOverride_; }
    std::optional<ContinuousInstant> lastShowTimestamp() const { return lastShowTimestamp_; }
    bool isVisible() const;
    Rect frame() const override { return windowState_.frame.get(); }
    // A closed bar's frame is only where it last was, and holds nothing.
    bool isPointerNear() const override;
    Task<void> waitUntilInvisible(Duration timeout) override;
    // The bar's Qt window; null before the first show.
    QWidget* window() const;
    ZelBarColorManager& colorManager() { return colorManager_; }
    // The refresh of the last show, until it ends or the next show or a close cancels it.
    const TaskHandle<void>& cacheTask() const { return cacheTask_; }

private:
    void makeWindow();
    void logShow(const Screen& screen) const;
    void resetColorForDisplayChange(DisplayID displayID, bool isWarmCache);
    // Takes the content's size after a layout, then places the bar again.
    void fitToContent();
    // Moves the bar's origin to where the display's location puts it on its screen.
    void placeOnScreen();
    void setFrame(const Rect& frame);
    double primaryScreenHeight() const;
    void startColorTask(const Screen& screen);
    void followWindow();

    Dependencies dependencies_;
    const DiagLog diagLog_{"ZelBarPanel"};
    std::weak_ptr<ZelBarHost> host_;
    ZelBarPanelWindowState windowState_;
    ZelBarColorManager colorManager_;
    std::optional<MenuBarSectionName> currentSection_;
    bool hotkeyLocationOverride_ = false;
    std::optional<ContinuousInstant> lastShowTimestamp_;
    std::optional<DisplayID> lastShownDisplayID_;
    SubscriptionSet cancellables_;
    TaskHandle<void> cacheTask_;
    std::unique_ptr<ZelBarPanelWindow> window_;
    // The colour samples of the shows; those left when the panel goes are cancelled.
    TaskSet colorSamples_;
};

}  // namespace vell
