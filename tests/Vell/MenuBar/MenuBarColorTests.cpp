/*
 * Runs the menu-bar manager's sampling of wallpaper colours on a simulated Mac in virtual time.
 * The appearance in force decides whether a colour, and also a palette, is needed; a batch then
 * captures the screens and publishes the results in the manager's observable values, which the
 * tests read. Batches are started directly, by a retry, or by events such as a wake, a visible
 * settings window, a space change, a timer or a rewritten wallpaper index. A typical test sets a
 * wallpaper and an appearance, starts something, advances the clock and settles the loop before it
 * looks, because the work runs on that loop.
 */
#include "Platform/Concurrency/RunLoop.h"
#include "Shared/WindowServer/Bridging.h"
#include "Vell/MenuBar/Appearance/MenuBarAppearanceManager.h"
#include "Vell/MenuBar/MenuBarColorCapture.h"
#include "tests/Simulator/MenuBarOverWallpaper.h"
#include "tests/Support/OffscreenApplication.h"
#include "tests/Vell/MenuBar/MenuBarFixture.h"

#include <gmock/gmock.h>

#include <QWidget>

#include <cmath>
#include <filesystem>
#include <fstream>

namespace vell::test {
namespace {

using namespace std::chrono_literals;
using Colors = std::map<DisplayID, MenuBarAverageColorInfo>;

// Each is strong in a different channel, so a sampled colour tells which wallpaper it was taken
// from.
constexpr sim::RgbColour kRed{200, 0, 0};
constexpr sim::RgbColour kBlue{0, 0, 200};
constexpr sim::RgbColour kGreen{0, 160, 0};

// A sampled colour, if any, of the simulated bar over the wallpaper colour.
auto SampledOver(sim::RgbColour wallpaper) { return testing::Optional(ColourNear(barOver(wallpaper))); }

MenuBarAppearancePartialConfiguration partial(MenuBarTintKind tint, MenuBarBackgroundKind background) {
    MenuBarAppearancePartialConfiguration configuration = MenuBarAppearancePartialConfiguration::defaultConfiguration();
    configuration.tintKind = tint;
    configuration.backgroundKind = background;
    return configuration;
}

// The first expected flag asks for a colour, the second for a palette as well. Either an adaptive
// tint or an adaptive background is enough for the colour, but only the adaptive gradient tint
// sets the second: a solid tint over an adaptive background gives {true, false}.
TEST(MenuBarColorNeedsTests, TheSelectedPartialConfigurationDecidesWhatIsSampled) {
    using Tint = MenuBarTintKind;
    using Background = MenuBarBackgroundKind;
    const struct {
        Tint tint;
        Background background;
        MenuBarAdaptiveColorNeeds expected;
    } cases[] = {
        {Tint::noTint, Background::none, {false, false}},
        {Tint::solid, Background::gradient, {false, false}},
        {Tint::glass, Background::glass, {false, false}},
        {Tint::adaptive, Background::none, {true, false}},
        {Tint::solid, Background::adaptive, {true, false}},
        {Tint::adaptiveGradient, Background::none, {true, true}},
        {Tint::adaptiveGradient, Background::adaptive, {true, true}},
    };
    for (const auto& [tint, background, expected] : cases) {
        EXPECT_EQ(adaptiveColorNeeds(partial(tint, background)), expected)
            << static_cast<int>(tint) << " " << static_cast<int>(background);
    }

    // The three modes get three different tints, so the tint that comes back names the mode that
    // was chosen. With `isDynamic` off, the static mode must win under both appearances.
    MenuBarAppearanceConfigurationV2 configuration = MenuBarAppearanceConfigurationV2::defaultConfiguration();
    configuration.lightModeConfiguration = partial(Tint::solid, Background::none);
    configuration.darkModeConfiguration = partial(Tint::adaptive, Background::none);
    configuration.staticConfiguration = partial(Tint::adaptiveGradient, Background::none);
    const struct {
        bool isDynamic;
        SystemAppearance appearance;
        Tint expected;
    } selections[] = {
        {true, SystemAppearance::light, Tint::solid},
        {true, SystemAppearance::dark, Tint::adaptive},
        {false, SystemAppearance::light, Tint::adaptiveGradient},
        {false, SystemAppearance::dark, Tint::adaptiveGradient},
    };
    for (const auto& [isDynamic, appearance, expected] : selections) {
        configuration.isDynamic = isDynamic;
        EXPECT_EQ(configuration.currentPartialConfiguration(appearance).tintKind, expected)
            << isDynamic << " " << static_cast<int>(appearance);
    }
}

// Both windows start at (1000, 0) and are 800 wide, so the strip is 800 by 1 at that origin, while
// the palette rectangle covers the full 800 by 600 of the wallpaper. The menu bar's window, 7,
// comes before the wallpaper's, 9, and the comparison holds that order fixed.
TEST(MenuBarColorCaptureRequestTests, TheStripIsTheTopPointOfTheWallpaperWindow) {
    WindowInfo menuBar{.windowID = 7, .bounds = makeRect(1000, 0, 800, 24)};
    WindowInfo wallpaper{.windowID = 9, .bounds = makeRect(1000, 0, 800, 600)};
    const auto request = MenuBarColorCaptureRequest::make(3, menuBar, wallpaper);
    EXPECT_EQ(request.displayID, 3u);
    EXPECT_EQ(request.windowIDs, (std::vector<WindowID>{7, 9}));
    EXPECT_EQ(request.stripRect, makeRect(1000, 0, 800, 1));
    EXPECT_EQ(request.paletteRect, makeRect(1000, 0, 800, 600));
}

// The manager on a plain 1000-point screen whose wallpaper is red, on the simulated Mac with its Dock (which owns
// the wallpaper windows), Vell allowed to capture.
class MenuBarColorTest : public MenuBarTest {
protected:
    MenuBarColorTest() : MenuBarTest(true) {
        launch("com.apple.dock");
        world.setScreenCaptureAllowed("com.dravik.Vell", true);
        world.setWallpaperColour(primary(), kRed);
        // The tests follow the appearance themselves, at the moments they choose.
        manager().appearanceConfigurationObservationTask.cancel();
        settle();
    }
    // The base destructor runs after this one and still advances the clock by a second and settles
    // the loop. Timers and the observing task left alive would go on working during that last run,
    // so they are stopped here first.
    ~MenuBarColorTest() override {
        manager().averageColorRefreshCancellable.cancel();
        manager().adaptiveColorRefreshCancellable.cancel();
        manager().wakePollTimer.cancel();
        observation = {};
    }

    DisplayID primary() const { return world.displays().front().id; }
    DisplayID attachSecond(sim::RgbColour wallpaper) {
        const DisplayID second = world.attachDisplay(plainDisplay(800));
        world.setWallpaperColour(second, wallpaper);
        settle();
        return second;
    }

    // The static mode with `isDynamic` off makes the result independent of the system appearance.
    // Nothing follows the new value by itself, since the constructor cancelled the manager's own
    // observation; a test that wants a reaction calls `observeAppearance` first or starts a batch
    // itself.
    void useAppearance(MenuBarTintKind tint, MenuBarBackgroundKind background = MenuBarBackgroundKind::none) {
        auto configuration = MenuBarAppearanceConfigurationV2::defaultConfiguration();
        configuration.isDynamic = false;
        configuration.staticConfiguration = partial(tint, background);
        assembly->appearanceManager().effectiveConfiguration.set(configuration);
    }
    void observeAppearance() {
        // The handle is kept in a member so that the observation lasts beyond this call, until the
        // destructor drops it.
        observation = startTask(loop, manager().observeAppearanceConfiguration());
        settle();
    }

    // Runs one whole batch, so a test may read the published values on the next line.
    void capture() {
        run(manager().updateAverageColors());
    }
    // Gives nothing for a display that has no entry, which lets tests tell a screen never sampled
    // from one with a wrong colour.
    std::optional<CGColor> colourOf(DisplayID display) {
        const auto colors = manager().averageColors.get();
        const auto found = colors.find(display);
        if (found == colors.end()) return std::nullopt;
        return found->second.color;
    }
    // Captures of the screenshot call so far.
    void failCaptures(int times) {
        std::lock_guard lock(world.mutex());
        // The count is in screenshot calls, not in batches, so the number of batches it spoils
        // depends on how many captures each one makes.
        world.faults().arm({.call = "capture.screenshot", .kind = sim::FaultKind::transparentImage, .times = times});
    }

    // The settings window, shown on the primary screen.
    void showSettingsWindow() {
        offscreenApplication();
        settingsWindow = std::make_unique<QWidget>();
        settingsWindow->setObjectName("SettingsWindow");
        settingsWindow->setGeometry(100, 100, 400, 300);
        settingsWindow->show();
    }

    std::unique_ptr<QWidget> settingsWindow;
    TaskHandle<void> observation;
};

// Neither a solid tint nor a gradient background is adaptive, and neither search nor the settings
// window asks for a colour, so the batch must end without publishing.
TEST_F(MenuBarColorTest, NothingIsCapturedWhileNothingNeedsTheColour) {
    useAppearance(MenuBarTintKind::solid, MenuBarBackgroundKind::gradient);
    int announced = 0;
    const Subscription watching = manager().averageColors.observe([&](const Colors&) { ++announced; });
    capture();
    EXPECT_EQ(announced, 0);
    EXPECT_TRUE(manager().averageColors.get().empty());
    EXPECT_FALSE(manager().averageColorInfo.get());
    EXPECT_EQ(manager().captureGeneration, 0);
}

TEST_F(MenuBarColorTest, AnAdaptiveTintSamplesEveryScreenAndTheActiveMenuBarLeadsTheInfo) {
    const DisplayID second = attachSecond(kBlue);
    useAppearance(MenuBarTintKind::adaptive);
    capture();
    EXPECT_THAT(colourOf(primary()), SampledOver(kRed));
    EXPECT_THAT(colourOf(second), SampledOver(kBlue));
    ASSERT_TRUE(manager().averageColorInfo.get());
    EXPECT_THAT(manager().averageColorInfo.get()->color, ColourNear(barOver(kRed)));
    EXPECT_TRUE(manager().wallpaperPalettes.get().empty()) << "no palette without an adaptive gradient";

    // One counter serves both observers, so its total covers the colours and the info together.
    // Observing does not report the value already held, so it stays at 0 until something changes.
    // When only the second display turns green it reaches 1: the map of colours was announced
    // once, and the info, led by the primary screen, not at all.
    int announced = 0;
    const Subscription watching = manager().averageColors.observe([&](const Colors&) { ++announced; });
    const Subscription watchingInfo =
        manager().averageColorInfo.observe([&](const std::optional<MenuBarAverageColorInfo>&) { ++announced; });
    capture();
    EXPECT_EQ(announced, 0) << "the same colours again";

    world.setWallpaperColour(second, kGreen);
    capture();
    EXPECT_EQ(announced, 1) << "only the second display changed";
    EXPECT_THAT(colourOf(second), SampledOver(kGreen));
    EXPECT_THAT(manager().averageColorInfo.get()->color, ColourNear(barOver(kRed)));
}

TEST_F(MenuBarColorTest, AnAdaptiveGradientMakesPalettesAndAFailedPaletteKeepsTheLastOne) {
    useAppearance(MenuBarTintKind::adaptiveGradient);
    capture();
    const auto palettes = manager().wallpaperPalettes.get();
    ASSERT_TRUE(palettes.contains(primary()));
    ASSERT_FALSE(palettes.at(primary()).swatches.empty());
    // The palette is taken from the wallpaper itself, so it is compared with the plain red, 200 /
    // 255 or about 0.784, and not with the colour of the bar lying over it.
    EXPECT_NEAR(palettes.at(primary()).swatches.front().red, 200 / 255.0, 0.02);

    // The strip captures, the wallpaper capture gives nothing that counts: the colour moves on, the palette stays.
    world.setWallpaperColour(primary(), kBlue);
    {
        std::lock_guard lock(world.mutex());
        world.faults().arm({.call = "capture.screenshot", .kind = sim::FaultKind::transparentImage, .times = 2});
    }
    capture();
    EXPECT_EQ(manager().wallpaperPalettes.get(), palettes);
}

TEST_F(MenuBarColorTest, WithoutAnAdaptiveAppearanceOneScreenIsSampledWhileTheZelBarOrSearchAsksForIt) {
    const DisplayID second = attachSecond(kBlue);
    useAppearance(MenuBarTintKind::solid);
    // The solid tint needs no colour, so the open search is the only reason to sample. It is
    // content with one screen, which is why the second stays without a colour.
    assembly->navigationState().isSearchPresented.set(true);
    capture();
    EXPECT_EQ(manager().averageColors.get().size(), 1u);
    EXPECT_THAT(colourOf(primary()), SampledOver(kRed));
    EXPECT_FALSE(colourOf(second));
}

TEST_F(MenuBarColorTest, SleepingDisplaysCaptureNothingAndWakeWithoutAdaptiveNeedsStartsNoPoll) {
    useAppearance(MenuBarTintKind::adaptive);
    capture();
    const Colors before = manager().averageColors.get();
    // Going to sleep puts the current colours aside and blocks batches: the capture below runs
    // over a blue wallpaper and still leaves the red in place.
    manager().handleScreensDidSleep();
    EXPECT_EQ(manager().sleepColorCache.get(), before);
    world.setWallpaperColour(primary(), kBlue);
    capture();
    EXPECT_EQ(manager().averageColors.get(), before);

    // Changed while the displays sleep, so that the wake finds no adaptive need.
    useAppearance(MenuBarTintKind::solid);
    manager().handleScreensDidWake();
    EXPECT_FALSE(manager().areDisplaysAsleep);
    EXPECT_FALSE(manager().wakePollTimer.isActive());
    // Long enough for five ticks of the one-second poll, had it been started.
    time.advance(5s);
    settle();
    EXPECT_EQ(manager().averageColors.get(), before) << "no capture";
}

// A batch that began before a wake publishes nothing; the poll then takes the new desktop, and ends once the
// capture repeats.
TEST_F(MenuBarColorTest, WakeRestoresTheColoursDropsTheOlderBatchAndPollsUntilStable) {
    useAppearance(MenuBarTintKind::adaptive);
    capture();
    const Colors beforeSleep = manager().averageColors.get();

    world.setWallpaperColour(primary(), kBlue);
    auto olderBatch = startTask(loop, manager().updateAverageColors());
    // A single pass that does not wait lets the batch begin but not finish, so the sleep and the
    // wake fall in its middle.
    loop.runOnce(false);
    manager().handleScreensDidSleep();
    manager().handleScreensDidWake();
    settle();
    EXPECT_TRUE(olderBatch.isFinished());
    EXPECT_EQ(manager().averageColors.get(), beforeSleep) << "the older batch's blue is dropped";
    EXPECT_TRUE(manager().wakePollTimer.isActive());

    // The first tick samples blue, which differs from the red kept from before the sleep. That is
    // noted as a change, but one new sample does not yet prove the desktop has settled, so the
    // poll goes on.
    time.advance(1s);
    settle();
    EXPECT_THAT(colourOf(primary()), SampledOver(kBlue));
    EXPECT_TRUE(manager().wakePollDidChange.get());
    EXPECT_TRUE(manager().wakePollTimer.isActive());

    // The second tick finds blue again. A change followed by a repeat ends the poll and clears the
    // colours kept for the sleep.
    time.advance(1s);
    settle();
    EXPECT_FALSE(manager().wakePollTimer.isActive()) << "the second capture repeated the first";
    EXPECT_FALSE(manager().sleepColorCache.get());
}

// The wallpaper never changes here, so each sample equals the colours from before the sleep and
// cannot count as the new desktop having come. Only the limit ends the poll: it is still active
// after ticks 1 to 9 and stops at the tenth.
TEST_F(MenuBarColorTest, AWakePollThatSeesThePreSleepColoursGoesOnForTenSeconds) {
    useAppearance(MenuBarTintKind::adaptive);
    capture();
    manager().handleScreensDidSleep();
    manager().handleScreensDidWake();
    for (int second = 1; second < 10; ++second) {
        time.advance(1s);
        settle();
        ASSERT_TRUE(manager().wakePollTimer.isActive()) << second;
    }
    time.advance(1s);
    settle();
    EXPECT_FALSE(manager().wakePollTimer.isActive());
    EXPECT_FALSE(manager().sleepColorCache.get());
}

TEST_F(MenuBarColorTest, TheRetryRunsBatchesASecondApartWhileAScreenLacksAColourTenAtMost) {
    useAppearance(MenuBarTintKind::adaptive);
    // One screen that needs only a colour takes one capture a batch, so three failures spoil the
    // batches at 0, 1 and 2 seconds, and the one at 3 seconds succeeds.
    failCaptures(3);
    auto retrying = startTask(loop, manager().updateAverageColorsWithRetry());
    settle();
    for (int second = 1; second <= 2; ++second) {
        time.advance(1s);
        settle();
        EXPECT_TRUE(manager().averageColors.get().empty()) << second;
    }
    time.advance(1s);
    settle();
    EXPECT_THAT(colourOf(primary()), SampledOver(kRed));
    EXPECT_TRUE(retrying.isFinished());

    // Every capture fails: ten batches, the last nine seconds after the first, then it gives up.
    world.setWallpaperColour(primary(), kBlue);
    useAppearance(MenuBarTintKind::adaptiveGradient);
    failCaptures(1000);
    retrying = startTask(loop, manager().updateAverageColorsWithRetry());
    settle();
    // Eight seconds on, nine batches have run, at 0 to 8 seconds, and the task still waits. One
    // more second brings the tenth, after which it ends although it never succeeded.
    time.advance(8s);
    settle();
    EXPECT_FALSE(retrying.isFinished());
    time.advance(1s);
    settle();
    EXPECT_TRUE(retrying.isFinished());
}

// The solid tint rules out adaptive sampling, so each colour seen here comes from the settings
// window being visible.
TEST_F(MenuBarColorTest, TheSettingsWindowSamplesItsScreenAtOnceAndEverySixtySecondsWhileVisible) {
    useAppearance(MenuBarTintKind::solid);
    showSettingsWindow();
    manager().handleSettingsWindowVisibility(true);
    settle();
    EXPECT_THAT(colourOf(primary()), SampledOver(kRed));

    world.setWallpaperColour(primary(), kBlue);
    // One second short of the interval: the old red has to stand until the sixtieth second.
    time.advance(59s);
    settle();
    EXPECT_THAT(colourOf(primary()), SampledOver(kRed));
    time.advance(1s);
    settle();
    EXPECT_THAT(colourOf(primary()), SampledOver(kBlue));

    // A tick that comes while a menu tracks waits for the tracking to end.
    world.setWallpaperColour(primary(), kGreen);
    {
        RunLoop::TrackingScope tracking(&loop);
        time.advance(60s);
        settle();
        EXPECT_THAT(colourOf(primary()), SampledOver(kBlue));
    }
    // The tracking scope has closed, so the tick held back is delivered now, without any further
    // advance of the clock.
    settle();
    EXPECT_THAT(colourOf(primary()), SampledOver(kGreen));

    settingsWindow->hide();
    manager().handleSettingsWindowVisibility(false);
    world.setWallpaperColour(primary(), kRed);
    // Two full intervals pass with the window hidden. The wallpaper is red by now, so a leftover
    // timer would show itself by replacing the green.
    time.advance(120s);
    settle();
    EXPECT_THAT(colourOf(primary()), SampledOver(kGreen));
}

// The same event is sent twice, and only the background kind differs between the two, so the kind
// alone accounts for the second sample.
TEST_F(MenuBarColorTest, SpaceOrScreenChangesSampleOnlyWhenSomethingNeedsTheColour) {
    useAppearance(MenuBarTintKind::solid);
    manager().handleActiveSpaceOrScreenChange();
    settle();
    EXPECT_TRUE(manager().averageColors.get().empty());
    useAppearance(MenuBarTintKind::solid, MenuBarBackgroundKind::adaptive);
    manager().handleActiveSpaceOrScreenChange();
    settle();
    EXPECT_THAT(colourOf(primary()), SampledOver(kRed));
}

TEST_F(MenuBarColorTest, TheAppearanceTurnsTheAdaptiveRefreshAndTheWallpaperMonitorOnAndOff) {
    const auto index = manager().wallpaperChangeMonitor().fileURL();
    // The index file is written before the observation starts, so that the monitor finds a file to
    // open. The descriptor checked below, 0 or more, is the sign that it did.
    std::filesystem::create_directories(index.parent_path());
    std::ofstream(index) << "first";
    useAppearance(MenuBarTintKind::adaptive);
    observeAppearance();
    EXPECT_THAT(colourOf(primary()), SampledOver(kRed));
    EXPECT_GE(manager().wallpaperChangeMonitor().fileDescriptor(), 0);

    world.setWallpaperColour(primary(), kBlue);
    // The adaptive refresh runs every thirty seconds: after 29 the red still stands, and the next
    // second brings the blue.
    time.advance(29s);
    settle();
    EXPECT_THAT(colourOf(primary()), SampledOver(kRed));
    time.advance(1s);
    settle();
    EXPECT_THAT(colourOf(primary()), SampledOver(kBlue));

    // A change of the wallpaper index samples again half a second later.
    world.setWallpaperColour(primary(), kGreen);
    // The temporary stream truncates the file, writes, and closes at the end of the statement, so
    // the change is on disk before the loop settles.
    std::ofstream(index) << "second";
    settle();
    // 400 ms is too early and a further 100 ms completes the half second. Together they stay far
    // from the next thirty-second refresh, so the green can only come from the monitor.
    time.advance(400ms);
    settle();
    EXPECT_THAT(colourOf(primary()), SampledOver(kBlue));
    time.advance(100ms);
    settle();
    EXPECT_THAT(colourOf(primary()), SampledOver(kGreen));

    useAppearance(MenuBarTintKind::solid);
    settle();
    EXPECT_FALSE(manager().adaptiveColorRefreshCancellable.isActive());
    EXPECT_EQ(manager().wallpaperChangeMonitor().fileDescriptor(), -1);
    world.setWallpaperColour(primary(), kRed);
    // Two refresh periods, in which a timer still running would have picked up the red.
    time.advance(60s);
    settle();
    EXPECT_THAT(colourOf(primary()), SampledOver(kGreen));

    // The red arrives without the clock moving: turning an adaptive appearance on samples at once
    // and does not wait for the first refresh.
    useAppearance(MenuBarTintKind::adaptiveGradient);
    settle();
    EXPECT_THAT(colourOf(primary()), SampledOver(kRed));
    EXPECT_TRUE(manager().adaptiveColorRefreshCancellable.isActive());
    EXPECT_FALSE(manager().wallpaperPalettes.get().empty());
}

// The second display's bar has no control item over its left end, which the collapsed divider covers on the first.
TEST_F(MenuBarColorTest, AMenuBarIsPresentWhereTheElementAtTheMenuBarWindowsOriginIsAMenuBar) {
    const DisplayID second = attachSecond(kBlue);
    const Bridging bridging(platform.windowServer());
    // The window list is taken once, before any application is activated, and reused in each check
    // that needs windows. The answer for the second display therefore changes from false to true
    // because of the element found at the menu bar's origin, not because of different windows.
    const auto windows = WindowInfo::createWindows(bridging, bridging.cgsGetOnScreenWindowList());
    WindowServer& windowServer = platform.windowServer();
    EXPECT_FALSE(MenuBarManager::isMenuBarPresent(windowServer, windows, second)) << "no application's menu bar answers there";
    activateApplicationWithMenus();
    EXPECT_TRUE(MenuBarManager::isMenuBarPresent(windowServer, windows, second));
    EXPECT_FALSE(MenuBarManager::isMenuBarPresent(windowServer, windows, second + 100)) << "no such display";
    // Without a menu-bar window in the list there is no origin to look at, so the answer is false
    // even though the application's menu bar is there.
    EXPECT_FALSE(MenuBarManager::isMenuBarPresent(windowServer, {}, second)) << "no menu-bar window";
}

}  // namespace
}  // namespace vell::test
