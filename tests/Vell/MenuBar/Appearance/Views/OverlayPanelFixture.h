#pragma once

#include "Platform/Concurrency/PassthroughSubject.h"
#include "Platform/PlatformBinding.h"
#include "Shared/WindowServer/Bridging.h"
#include "Vell/MenuBar/Appearance/MenuBarAppearanceManager.h"
#include "Vell/MenuBar/Appearance/MenuBarOverlayHost.h"
#include "Vell/MenuBar/Appearance/Views/MenuBarOverlayPanel.h"
#include "Vell/Windowing/WindowLayer.h"
#include "tests/Simulator/SimulatedMacFixture.h"
#include "tests/Support/CategoryLogLines.h"
#include "tests/Support/OffscreenApplication.h"
#include "tests/Support/StandardDefaults.h"

#include <gmock/gmock.h>

#include <QCoreApplication>

#include <functional>
#include <string>
#include <vector>

namespace vell::test {

using namespace std::chrono_literals;

using Configuration = MenuBarAppearanceConfigurationV2;

// The default with its one effect, the solid tint, taken away: nothing is drawn over the menu bar.
inline Configuration drawingNothing() {
    Configuration configuration = Defaults::defaultAppearanceConfiguration();
    configuration.staticConfiguration.tintKind = MenuBarTintKind::noTint;
    return configuration;
}

inline Configuration drawingNothingBut(const std::function<void(Configuration&)>& change) {
    Configuration configuration = drawingNothing();
    change(configuration);
    return configuration;
}

// The appearance manager on a simulated MacBook in virtual time, bound to the process with the window layer
// showing its Qt windows, and handed a host whose word on the menu bar the test gives: the system hides it or not,
// and the window list shows it while `menuBarShown` is true; the menu bar's colours and palettes, the control
// item's frame, the dragging of an item, the item windows the drawing reads and the releases of the mouse are the
// test's too.
class OverlayPanelTest : public sim::test::SimulatedMacTest {
protected:
    OverlayPanelTest() { settleOverlays(); }
    ~OverlayPanelTest() override {
        manager.removeOverlayPanels();
        settleOverlays();
    }

    void settleOverlays() {
        for (int round = 0; round < 3; ++round) {
            QCoreApplication::processEvents();
            settle();
        }
    }
    // Lets `span` of virtual time pass in steps, the Qt windows reaching the window server at each.
    void pass(Duration span) {
        for (Duration passed{0}; passed < span; passed += kStep) {
            time.advance(kStep);
            settleOverlays();
        }
    }
    void handOverHost() { manager.setOverlayHost(host); }
    void store(const Configuration& configuration) { manager.setConfiguration(configuration); }

    // The window server's windows of this process titled so, front to back.
    std::vector<const sim::Window*> windowsTitled(const std::string& title) const {
        std::vector<const sim::Window*> found;
        for (const sim::WindowNumber number : world.windows().frontToBack()) {
            const sim::Window* window = world.windows().find(number);
            if (window->owner == vellPid() && window->title == title) found.push_back(window);
        }
        return found;
    }
    std::vector<const sim::Window*> overlays() const { return windowsTitled("Menu Bar Overlay"); }
    // The detector's probe: this process's 1 x 1 window at the floating level.
    const sim::Window* probe() const {
        for (const sim::Window* window : windowsTitled("")) {
            if (window->level == windowLevels::floating && window->bounds.width() == 1) return window;
        }
        return nullptr;
    }
    MenuBarOverlayPanel& onlyPanel() {
        EXPECT_EQ(manager.overlayPanels.get().size(), 1u);
        return static_cast<MenuBarOverlayPanel&>(*manager.overlayPanels.get().front());
    }
    // The host handed over and nothing stored: the default's panel, shown.
    MenuBarOverlayPanel& shownDefaultPanel() {
        handOverHost();
        manager.loadConfiguration();
        pass(60ms);
        return onlyPanel();
    }

    static constexpr Duration kStep = 10ms;
    QApplication& application = offscreenApplication();
    PlatformBinding binding{platform};
    WindowLayer layer{platform, loop};
    FreshStandardDefaults standardDefaults;
    MenuBarAppearanceManager manager{standardDefaults.defaults(),
                                     {&platform.windowServer(), &platform.workspace(), &platform.screens()}};
    Observable<bool> hiddenBySystem{false};
    bool menuBarShown = true;
    Observable<std::map<DisplayID, MenuBarAverageColorInfo>> averageColors{{}};
    Observable<std::map<DisplayID, WallpaperPalette>> wallpaperPalettes{{}};
    Observable<bool> draggingItem{false};
    Observable<std::optional<Rect>> controlItemFrame{std::nullopt};
    std::vector<WindowInfo> itemWindows;
    int itemWindowReadings = 0;
    // The releases of the left mouse button the panels hear of.
    PassthroughSubject<std::monostate> leftMouseUps;
    const std::shared_ptr<const MenuBarOverlayHost> host =
        std::make_shared<const MenuBarOverlayHost>(MenuBarOverlayHost{
            .host = platform.host(),
            .isMenuBarHiddenBySystem = hiddenBySystem,
            .isMenuBarPresent = [this](std::span<const WindowInfo> windows, DisplayID display) {
                return menuBarShown && WindowInfo::menuBarWindow(platform.windowServer(), windows, display).has_value();
            },
            .watchLeftMouseUps = [this](std::function<void()> receiver) {
                return leftMouseUps.publisher().sink([receiver = std::move(receiver)](std::monostate) { receiver(); });
            },
            .averageColors = &averageColors,
            .wallpaperPalettes = &wallpaperPalettes,
            .isDraggingMenuBarItem = &draggingItem,
            .controlItemFrames = {&controlItemFrame},
            .menuBarItemWindows = [this](DisplayID) {
                ++itemWindowReadings;
                return itemWindows;
            },
            .makeOverlay = &MenuBarOverlayPanel::make});
    CategoryLogLines panelLines{"MenuBarOverlayPanel"};
};

}  // namespace vell::test
