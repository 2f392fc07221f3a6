/*
 * Checks how the bar gets its colour from the menu bar: a capture is stored in `windowImage`, and
 * a strip of it chosen by the bar's position gives the average colour. The fixture plays the panel
 * by setting its observable frame, screen and visibility, and notes each published colour with its
 * animation in `told`. The screenshot count tells a new capture from a mere resampling of the
 * stored image. Changes take effect once settle() runs, and virtual time drives the delays and the
 * recapture timer.
 */
#include "Platform/Host/Host.h"
#include "Platform/Simulated/ScreenCapture/SimulatedScreenCaptureKit.h"
#include "Platform/Simulated/WindowServer/SimulatedWindowServer.h"
#include "Platform/Simulated/Workspace/SimulatedWorkspace.h"
#include "Vell/Foundation/WindowCapture.h"
#include "Vell/ZelBar/ZelBarColorManager.h"
#include "tests/Platform/Graphics/ImageTestSupport.h"
#include "tests/Simulator/MenuBarOverWallpaper.h"
#include "tests/Simulator/SimulatedMacFixture.h"

#include <gmock/gmock.h>

#include <array>
#include <cmath>
#include <optional>
#include <vector>

namespace vell::test {
namespace {

using namespace std::chrono_literals;
using Animation = ZelBarColorAnimation;

// The bar's share of its free travel, (x − screen x) / (screen width − bar width), is applied to
// the image width and gives the strip's middle. A quarter across: 303 / 1212 = 0.25, times 1512 is
// 378, so a 300-wide strip starts at 228. At either edge the middle lies on the image's border and
// half of the strip is cut off, leaving 150.
TEST(ZelBarColorStripTest, TheStripFollowsTheBarAcrossTheScreenAndStaysInTheImage) {
    const Rect screen = makeRect(0, 0, 1512, 982);
    // A bar wider than the screen has no travel and counts as centred; its strip is still 300
    // wide, not 1600. A bar past the edge is treated as if it stood at the edge.
    const struct {
        const char* name;
        int imageWidth;
        Rect frame;
        Rect screenFrame;
        Rect expected;
    } cases[] = {
        {"centred", 1512, makeRect(606, 957, 300, 26), screen, makeRect(606, 0, 300, 24)},
        {"at the left edge", 1512, makeRect(0, 957, 300, 26), screen, makeRect(0, 0, 150, 24)},
        {"at the right edge", 1512, makeRect(1212, 957, 300, 26), screen, makeRect(1362, 0, 150, 24)},
        {"past the left edge", 1512, makeRect(-80, 957, 300, 26), screen, makeRect(0, 0, 150, 24)},
        {"wider than the screen", 1512, makeRect(0, 957, 1600, 26), screen, makeRect(606, 0, 300, 24)},
        {"a quarter across", 1512, makeRect(303, 957, 300, 26), screen, makeRect(378 - 150, 0, 300, 24)},
        {"on a screen to the right", 1000, makeRect(1512 + 350, 957, 300, 26), makeRect(1512, 0, 1000, 600),
         makeRect(350, 0, 300, 24)},
        {"in a narrow image", 100, makeRect(606, 957, 300, 26), screen, makeRect(0, 0, 100, 24)},
    };
    for (const auto& entry : cases) {
        EXPECT_EQ(ZelBarColorManager::sampleStrip(entry.imageWidth, 24, entry.frame, entry.screenFrame),
                  entry.expected)
            << entry.name;
    }
}

constexpr sim::RgbColour kWallpaper{200, 0, 0};

// A colour sampled of the simulated bar over the wallpaper colour.
auto ZelBarColourNear(const std::array<double, 3>& expected) {
    // An empty colour fails the match, so the tests need no separate check before looking at the
    // value.
    return testing::Optional(testing::Field(&MenuBarAverageColorInfo::color, ColourNear(expected)));
}

// The colour manager on a plain 1000-point simulated screen with a red wallpaper (its Dock owns the wallpaper
// window), Vell allowed to capture, in virtual time. The test plays the panel's window.
class ZelBarColorManagerTest : public sim::test::SimulatedMacTest {
protected:
    ZelBarColorManagerTest() {
        // The new display is attached before the built-in one goes, so the simulated Mac has a
        // screen throughout.
        display = world.attachDisplay(plainDisplay(1000));
        world.detachDisplay(builtIn);
        dock = launch("com.apple.dock");
        world.setScreenCaptureAllowed("com.dravik.Vell", true);
        world.setWallpaperColour(display, kWallpaper);
        settle();
        manager.zelBarPanel = &panel;
        // The animation is read inside the callback, so the manager has to set it before it
        // publishes the colour that goes with it.
        changes = manager.colorInfo.observe([this](const std::optional<MenuBarAverageColorInfo>& info) {
            told.push_back({info, manager.colorInfoAnimation()});
        });
    }

    // The bar shown centred below the menu bar.
    void showPanel() {
        const vell::Screen screen = screenOf(display);
        // The y axis points up: 24 points of menu bar and the bar's own 26 come off the screen's
        // top edge. The x of 350 is (1000 − 300) / 2.
        panel.frame.set(makeRect(350, screen.frame.maxY() - 24 - 26, 300, 26));
        panel.screen.set(screen);
        // Visibility comes last, so that whatever reacts to the showing finds the frame and the
        // screen already in place.
        panel.isVisible.set(true);
        settle();
    }
    // The count covers the whole simulated Mac and is not reset, so tests compare it with an
    // earlier reading.
    int screenshots() const { return world.captureCounters().screenshots; }

    struct Told {
        std::optional<MenuBarAverageColorInfo> info;
        Animation animation;
    };

    sim::DisplayID display = 0;
    sim::Pid dock = 0;
    SimulatedScreenCaptureKit kit{vell};
    WindowCapture windowCapture{kit};
    SimulatedWindowServer windowServer{vell};
    SimulatedWorkspace workspace{vell};
    // Declared before the manager, which keeps a pointer to it, and so destroyed after it.
    ZelBarPanelWindowState panel;
    ZelBarColorManager manager{{windowServer, workspace, platform.screens(), windowCapture,
                                platform.host().appearanceChanges()}};
    std::vector<Told> told;
    // Declared last and so destroyed first: the callback is gone before `told` and the manager it
    // uses.
    Subscription changes;
};

// Showing sets three observables, yet just one colour may be published, and without animation.
TEST_F(ZelBarColorManagerTest, ShowingTheBarSamplesTheMenuBarOverItsWallpaperOnce) {
    manager.performSetup();
    settle();
    EXPECT_FALSE(manager.colorInfo.get()) << "nothing is sampled while the bar is hidden";
    showPanel();
    ASSERT_EQ(told.size(), 1u);
    EXPECT_THAT(told[0].info, ZelBarColourNear(barOver(kWallpaper)));
    EXPECT_EQ(told[0].animation, Animation::none);
    ASSERT_TRUE(manager.windowImage);
    EXPECT_EQ(manager.windowImage->height(), 24) << "the menu bar's frame at one pixel per point";
    EXPECT_EQ(manager.windowImage->width(), 1000);

    const vell::Screen screen = screenOf(display);
    // The image and the position are unchanged, so sampling gives an equal value, which is not
    // published again.
    manager.updateColorInfo(panel.frame.get(), screen);
    EXPECT_EQ(told.size(), 1u) << "the same colour again tells nobody";
}

TEST_F(ZelBarColorManagerTest, MovingTheBarResamplesTheStoredImageWithTheSpring) {
    manager.performSetup();
    showPanel();
    const int before = screenshots();
    // The stored image stands for a menu bar whose left part is blue over the wallpaper and the rest red.
    std::vector<Rgba> pixels;
    // Pixels go row by row from the top left, 24 rows of 1000, as makeImage is given that width
    // and height. The colours differ from the wallpaper's, so a sample can only match if it came
    // from this image.
    for (int y = 0; y < 24; ++y) {
        for (int x = 0; x < 1000; ++x) pixels.push_back(x < 400 ? Rgba{0, 0, 255} : Rgba{255, 0, 0});
    }
    manager.windowImage = makeImage(1000, 24, pixels);
    told.clear();

    // Two moves in a row without settling: the last one counts. 10 / 700 of the travel puts the
    // strip's middle near 14, so it ends near 164, well inside the blue that reaches to 400.
    panel.frame.set(makeRect(0, 550, 300, 26));
    panel.frame.set(makeRect(10, 550, 300, 26));
    settle();
    time.advance(100ms);
    settle();
    ASSERT_FALSE(told.empty());
    EXPECT_THAT(told.back().info, ZelBarColourNear(std::array<double, 3>{0, 0, 1}))
        << "the strip at the left edge sees only the blue";
    EXPECT_EQ(told.back().animation, Animation::spring);
    EXPECT_EQ(screenshots(), before) << "a move only resamples";

    // 700 / 700 is the right end: the strip covers 850 to 1000, all red.
    panel.frame.set(makeRect(700, 550, 300, 26));
    time.advance(200ms);
    settle();
    EXPECT_THAT(told.back().info, ZelBarColourNear(std::array<double, 3>{1, 0, 0}))
        << "the blue beyond the strip does not count";

    manager.windowImage = nullptr;
    told.clear();
    panel.frame.set(makeRect(0, 550, 300, 26));
    time.advance(200ms);
    settle();
    EXPECT_TRUE(told.empty()) << "without an image the colour stays";
    EXPECT_TRUE(manager.colorInfo.get());
}

// The show, its refresh and the visibility each ask for the image at once: one capture answers them all.
TEST_F(ZelBarColorManagerTest, CapturesAskedTogetherShareOneScreenshot) {
    const vell::Screen screen = screenOf(display);
    const int before = screenshots();
    auto first = startTask(loop, manager.updateWindowImage(screen));
    auto second = startTask(loop, manager.updateWindowImage(screen));
    settle();
    ASSERT_TRUE(first.isFinished() && second.isFinished());
    EXPECT_TRUE(first.result());
    EXPECT_TRUE(second.result());
    EXPECT_TRUE(manager.windowImage);
    EXPECT_EQ(screenshots(), before + 1);

    auto later = startTask(loop, manager.updateWindowImage(screen));
    settle();
    EXPECT_TRUE(later.result());
    EXPECT_EQ(screenshots(), before + 2) << "one that ended is not asked again";
}

TEST_F(ZelBarColorManagerTest, OnlyTheNewestCaptureStoresItsImage) {
    const vell::Screen screen = screenOf(display);
    const int before = screenshots();
    // The capture starts, then the image is invalidated while it waits for its picture and a new one starts.
    auto first = startTask(loop, manager.updateWindowImage(screen));
    // The handle is filled only when the posted work runs, hence the optional, and hence the check
    // that it is set before it is read.
    std::optional<TaskHandle<bool>> second;
    // Posted after the first capture was started, this runs while that capture still waits for its
    // picture.
    loop.post([&] {
        manager.invalidateWindowImage();
        second = startTask(loop, manager.updateWindowImage(screen));
    });
    settle();
    ASSERT_TRUE(first.isFinished() && second && second->isFinished());
    EXPECT_FALSE(first.result()) << "invalidated, and a newer capture started meanwhile";
    EXPECT_TRUE(second->result());
    EXPECT_TRUE(manager.windowImage);
    EXPECT_EQ(screenshots(), before + 2) << "what was invalidated is not shared";

    // This time no newer capture follows. The late picture must still be thrown away, or it would
    // bring back an image of surroundings that have changed.
    auto invalidated = startTask(loop, manager.updateWindowImage(screen));
    loop.post([&] { manager.invalidateWindowImage(); });
    settle();
    ASSERT_TRUE(invalidated.isFinished());
    EXPECT_FALSE(invalidated.result());
    EXPECT_FALSE(manager.windowImage);
}

TEST_F(ZelBarColorManagerTest, WithoutAWallpaperWindowNothingIsCapturedAndTheColourStays) {
    manager.performSetup();
    showPanel();
    const auto sampled = manager.colorInfo.get();
    ASSERT_TRUE(sampled);
    // The wallpaper window goes with the Dock, so the capture fails and returns false; the last
    // colour is kept rather than cleared.
    world.quit(dock);
    settle();
    EXPECT_FALSE(run(manager.updateWindowImage(screenOf(display))));
    EXPECT_EQ(manager.colorInfo.get(), sampled);
}

TEST_F(ZelBarColorManagerTest, WhileVisibleTheBarRecapturesEveryFiveSeconds) {
    manager.performSetup();
    showPanel();
    const int shown = screenshots();
    // 4900ms is just short of the interval, and the next 100ms complete it. The count starts after
    // the showing, whose own capture is not part of the timer's.
    time.advance(4900ms);
    settle();
    EXPECT_EQ(screenshots(), shown);
    time.advance(100ms);
    settle();
    EXPECT_EQ(screenshots(), shown + 1);
    time.advance(5s);
    settle();
    EXPECT_EQ(screenshots(), shown + 2);

    panel.isVisible.set(false);
    settle();
    EXPECT_FALSE(manager.windowImage) << "hiding invalidates the image";
    // Four intervals pass, so a timer left running would show up clearly in the count.
    time.advance(20s);
    settle();
    EXPECT_EQ(screenshots(), shown + 2) << "the timer stopped";
}

TEST_F(ZelBarColorManagerTest, SurroundingsInvalidateTheImageAndRecaptureOnlyWhileVisible) {
    manager.performSetup();
    settle();
    // Returns how many screenshots one change causes, settling first so that queued captures are
    // included.
    const auto capturesAfter = [&](auto change) {
        const int before = screenshots();
        change();
        settle();
        return screenshots() - before;
    };
    // Nothing has been captured while hidden, so an image is planted to make its removal visible.
    manager.windowImage = solidImage(10, 10, {});
    EXPECT_EQ(capturesAfter([&] { world.setAppearance("dark"); }), 0);
    EXPECT_FALSE(manager.windowImage) << "hidden, the image is only dropped";

    showPanel();
    const auto sampled = manager.colorInfo.get();
    told.clear();
    EXPECT_EQ(capturesAfter([&] { world.setAppearance("light"); }), 1);
    EXPECT_EQ(capturesAfter([&] { world.setAppearance("light"); }), 0) << "no switch, nothing to recapture";
    // The space is added outside the measured change, so that only the switch to it is counted.
    const sim::SpaceID desktop = world.addSpace(display, sim::SpaceKind::ordinary);
    EXPECT_EQ(capturesAfter([&] { world.switchSpace(display, desktop); }), 1);
    EXPECT_TRUE(manager.windowImage);
    EXPECT_EQ(manager.colorInfo.get(), sampled) << "the colour stays through a recapture of the same bar";
    EXPECT_TRUE(told.empty());
}

// Unlike a recapture on the same screen, a new screen publishes an empty colour first, so the old
// screen's colour is not carried over while the new capture is pending.
TEST_F(ZelBarColorManagerTest, AScreenChangeClearsTheColourThenSamplesTheNewScreen) {
    manager.performSetup();
    showPanel();
    const sim::DisplayID second = world.attachDisplay(plainDisplay(800));
    constexpr sim::RgbColour blue{0, 0, 200};
    world.setWallpaperColour(second, blue);
    settle();
    // Forgets whatever attaching the display and painting its wallpaper published, so the two
    // entries below come from the screen change alone.
    told.clear();
    panel.screen.set(screenOf(second));
    settle();
    ASSERT_EQ(told.size(), 2u);
    EXPECT_FALSE(told[0].info);
    EXPECT_THAT(told[1].info, ZelBarColourNear(barOver(blue)));
    EXPECT_EQ(told[1].animation, Animation::none);
}

TEST_F(ZelBarColorManagerTest, DestroyingTheManagerEndsItsTimerAndSubscriptions) {
    // A second manager, so that the test can choose when it dies; the fixture's own is not set up
    // here.
    auto owned = std::make_unique<ZelBarColorManager>(ZelBarColorManager::Dependencies{
        windowServer, workspace, platform.screens(), windowCapture, platform.host().appearanceChanges()});
    owned->zelBarPanel = &panel;
    owned->performSetup();
    showPanel();
    const int before = screenshots();
    // A recapture asked for but not yet made when the manager goes.
    world.setAppearance("dark");
    // There is no settle() before this, so the work caused by the dark appearance is still queued.
    // Afterwards an appearance switch, a move and four timer intervals each try to wake the dead
    // manager.
    owned.reset();
    world.setAppearance("light");
    panel.frame.set(makeRect(0, 550, 300, 26));
    time.advance(20s);
    settle();
    EXPECT_EQ(screenshots(), before);
}

}  // namespace
}  // namespace vell::test
