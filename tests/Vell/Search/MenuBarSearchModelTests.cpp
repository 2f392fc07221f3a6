/*
 * Checks how the search model's observable values tell of changes and how the model samples the
 * menu bar's colour while the panel is open, in virtual time on a simulated screen. After
 * performSetup, showing the panel or moving it to another screen leads to one screenshot once a
 * quiet time has passed; updateAverageColorInfo captures without that wait. A generation number
 * rises when a capture starts and again when the panel hides or the displays change, and a result
 * that arrives after that is dropped.
 */
#include "Platform/Defaults/UserDefaults.h"
#include "Platform/Simulated/ScreenCapture/SimulatedScreenCaptureKit.h"
#include "Vell/Foundation/AppNavigationState.h"
#include "Vell/Foundation/WindowCapture.h"
#include "Vell/Search/MenuBarSearchModel.h"
#include "Vell/Search/Views/MenuBarSearchPanel.h"
#include "tests/Simulator/MenuBarOverWallpaper.h"
#include "tests/Simulator/SimulatedMacFixture.h"
#include "tests/Support/TemporaryHome.h"

#include <gmock/gmock.h>

#include <vector>

namespace vell::test {
namespace {

using namespace std::chrono_literals;

constexpr sim::RgbColour kRedWallpaper{200, 0, 0};
constexpr sim::RgbColour kBlueWallpaper{0, 0, 200};

// Matches a present colour near that of the menu bar drawn over the wallpaper, which barOver works
// out, not the bare wallpaper colour. An absent colour does not match.
auto SearchColourNear(sim::RgbColour wallpaper) {
    return testing::Optional(
        testing::AllOf(testing::Field(&MenuBarAverageColorInfo::color, ColourNear(barOver(wallpaper))),
                       testing::Field(&MenuBarAverageColorInfo::source, MenuBarAverageColorInfo::Source::menuBarWindow)));
}

// The model on a plain 1000-point simulated screen with a red wallpaper (its Dock owns the wallpaper window), Vell
// allowed to capture, in virtual time. The test plays the panel's window through the panel's screen and shown state.
class MenuBarSearchModelTest : public sim::test::SimulatedMacTest {
protected:
    MenuBarSearchModelTest() {
        // The plain display is attached before the built-in one goes, so the world is not left
        // without a display in between.
        display = world.attachDisplay(plainDisplay(1000));
        world.detachDisplay(builtIn);
        dock = launch("com.apple.dock");
        world.setScreenCaptureAllowed("com.dravik.Vell", true);
        world.setWallpaperColour(display, kRedWallpaper);
        settle();
        // Subscribes after the world has settled. Subscribing records nothing by itself, so the
        // first entry in toldColours is the first real change.
        colourChanges = model.averageColorInfo.observe(
            [this](const std::optional<MenuBarAverageColorInfo>& info) { toldColours.push_back(info); });
    }

    // The screen is set before the shown state, so the panel already has its screen when the model
    // hears that it is open.
    void showPanel(sim::DisplayID on) {
        panel.screen.set(screenOf(on));
        panel.isShown.set(true);
        settle();
    }
    // Set up, then shown on the red display until its colour is sampled; false when no colour came.
    bool setUpAndSampleOnShow() {
        model.performSetup(panel);
        showPanel(display);
        pass(MenuBarSearchModel::kScreenQuietPeriod);
        return model.averageColorInfo.get().has_value();
    }
    // Moves virtual time on, then lets the work that fell due finish; advancing alone would leave
    // a capture's result undelivered.
    void pass(Duration duration) {
        time.advance(duration);
        settle();
    }
    // A running total for the whole world, so tests that have already sampled compare against an
    // earlier reading.
    int screenshots() const { return world.captureCounters().screenshots; }

    sim::DisplayID display = 0;
    sim::Pid dock = 0;
    TemporaryHome home{"search-model"};
    UserDefaults defaults{"com.dravik.Vell.search-model-test"};
    AppNavigationState navigation{defaults};
    SimulatedScreenCaptureKit kit{vell};
    WindowCapture windowCapture{kit};
    MenuBarSearchPanel panel{navigation, platform, windowCapture};
    MenuBarSearchModel& model = panel.model;
    std::vector<std::optional<MenuBarAverageColorInfo>> toldColours;
    // Declared last and so destroyed first: the observer writes to toldColours and must be gone
    // before that list and the panel's model are.
    Subscription colourChanges;
};

TEST_F(MenuBarSearchModelTest, StartsEmptyAndTellsOnlyOfRealChangesButAlwaysOfTheRows) {
    EXPECT_EQ(model.searchText.get(), "");
    EXPECT_TRUE(model.displayedItems.get().empty());
    EXPECT_EQ(model.selection.get(), std::nullopt);
    EXPECT_EQ(model.averageColorInfo.get(), std::nullopt);
    EXPECT_EQ(model.editingItemTag.get(), std::nullopt);
    EXPECT_EQ(model.editingItemWindowID.get(), std::nullopt);
    EXPECT_EQ(model.editingName.get(), "");
    EXPECT_EQ(model.captureGeneration.get(), 0);
    const FuzzyMatchSettings& matching = model.fuzzyMatcher.settings();
    EXPECT_EQ(matching.location, 0);
    EXPECT_EQ(matching.distance, 100);
    EXPECT_EQ(matching.threshold, 0.5);
    EXPECT_FALSE(matching.isCaseSensitive);

    int told = 0;
    const auto count = [&](const auto&) { ++told; };
    SubscriptionSet observers;
    observers.add(model.searchText.observe(count));
    observers.add(model.displayedItems.observe(count));
    observers.add(model.selection.observe(count));
    observers.add(model.editingItemTag.observe(count));
    const MenuBarItemTag tag{MenuBarItemTag::Namespace::string("com.example.weather"), "Forecast", 9, 0};
    // Runs one write and returns how many notifications it caused, counted across all the observed
    // values, so a write that also stirred another value would show up as 2.
    const auto writes = [&](auto write) {
        told = 0;
        write();
        return told;
    };
    EXPECT_EQ(writes([&] { model.searchText.set("bat"); }), 1);
    EXPECT_EQ(writes([&] { model.searchText.set("bat"); }), 0) << "the same query again";
    EXPECT_EQ(writes([&] { model.selection.set(MenuBarSearchItemID::item(tag, 9)); }), 1);
    EXPECT_EQ(writes([&] { model.selection.set(MenuBarSearchItemID::item(tag, 9)); }), 0) << "an equal row";
    EXPECT_EQ(writes([&] { model.editingItemTag.set(tag); }), 1);
    EXPECT_EQ(writes([&] { model.editingItemTag.set(tag); }), 0) << "an equal tag";
    const std::vector<MenuBarSearchModel::ListItem> rows{
        {.id = MenuBarSearchItemID::header(MenuBarSectionName::visible), .isSelectable = false}};
    EXPECT_EQ(writes([&] { model.displayedItems.set(rows); }), 1);
    // The very rows already held are set again and still count as one change, unlike an equal
    // text, selection or tag.
    EXPECT_EQ(writes([&] { model.displayedItems.set(model.displayedItems.get()); }), 1) << "rows written back";
}

TEST_F(MenuBarSearchModelTest, ShowingThePanelCapturesTheMenuBarColourAfterATenthOfASecond) {
    model.performSetup(panel);
    pass(1s);
    EXPECT_EQ(screenshots(), 0) << "nothing is captured while the panel is hidden";

    showPanel(display);
    // 99 ms and then 1 ms pin the quiet time to exactly 100 ms: no screenshot just before, one on
    // the mark.
    pass(99ms);
    EXPECT_EQ(screenshots(), 0);
    pass(1ms);
    EXPECT_EQ(screenshots(), 1);
    ASSERT_EQ(toldColours.size(), 1u);
    EXPECT_THAT(toldColours[0], SearchColourNear(kRedWallpaper));
    EXPECT_EQ(model.captureGeneration.get(), 1);

    // Asked for directly, the capture runs without any time passing. It raises the generation to 2
    // although the unchanged colour is not announced.
    model.updateAverageColorInfo(screenOf(display));
    settle();
    EXPECT_EQ(screenshots(), 2);
    EXPECT_EQ(model.captureGeneration.get(), 2);
    EXPECT_EQ(toldColours.size(), 1u) << "the same colour again tells nobody";
}

TEST_F(MenuBarSearchModelTest, ScreensWithinTheQuietTimeMakeOneCaptureForTheLastScreen) {
    const sim::DisplayID second = world.attachDisplay(plainDisplay(800));
    world.setWallpaperColour(second, kBlueWallpaper);
    settle();
    model.performSetup(panel);
    const struct {
        const char* name;
        std::vector<sim::DisplayID> screens;
        sim::RgbColour expected;
    } cases[] = {
        {"to another screen and back", {display, second, display}, kRedWallpaper},
        {"to another screen", {display, second}, kBlueWallpaper},
    };
    for (const auto& entry : cases) {
        // Hiding drops the colour of the round before, and that is announced as well, so
        // toldColours is cleared only afterwards.
        panel.isShown.set(false);
        pass(1s);
        toldColours.clear();
        const int before = screenshots();
        panel.isShown.set(true);
        // Screens follow each other 40 ms apart, less than the quiet time. In the first case the
        // last is set at 80 ms, so its quiet time ends at 180 ms, within the 220 ms that the round
        // runs.
        for (const sim::DisplayID screen : entry.screens) {
            panel.screen.set(screenOf(screen));
            pass(40ms);
        }
        pass(100ms);
        EXPECT_EQ(screenshots() - before, 1) << entry.name;
        ASSERT_EQ(toldColours.size(), 1u) << entry.name;
        EXPECT_THAT(toldColours[0], SearchColourNear(entry.expected)) << entry.name;
    }
}

TEST_F(MenuBarSearchModelTest, HidingThePanelDropsTheColourAndTheCapturesStillToCome) {
    ASSERT_TRUE(setUpAndSampleOnShow());

    // A capture in flight when the panel hides.
    model.updateAverageColorInfo(screenOf(display));
    // Read after the capture has started, so it already includes that start, and hiding has to add
    // exactly one more.
    const std::int64_t started = model.captureGeneration.get();
    panel.isShown.set(false);
    // Checked before anything settles: the colour goes at once with the panel, without waiting for
    // the capture.
    EXPECT_EQ(model.averageColorInfo.get(), std::nullopt);
    EXPECT_EQ(model.captureGeneration.get(), started + 1);
    settle();
    EXPECT_EQ(screenshots(), 2) << "the capture ran";
    EXPECT_EQ(model.averageColorInfo.get(), std::nullopt) << "its result came too late";

    // Shown and hidden again within the quiet time: nothing to capture.
    showPanel(display);
    // Half the quiet time, so the capture is still pending when the panel hides. The following
    // second would let it run if hiding had not cancelled it.
    pass(50ms);
    panel.isShown.set(false);
    pass(1s);
    EXPECT_EQ(screenshots(), 2);
    EXPECT_EQ(model.averageColorInfo.get(), std::nullopt);
}

TEST_F(MenuBarSearchModelTest, AScreenChangeDropsTheColourAndACaptureInFlight) {
    ASSERT_TRUE(setUpAndSampleOnShow());

    model.updateAverageColorInfo(screenOf(display));
    const std::int64_t started = model.captureGeneration.get();
    world.attachDisplay(plainDisplay(800));
    settle();
    EXPECT_EQ(model.averageColorInfo.get(), std::nullopt);
    // Asks only for a rise, not for a step of exactly one as with hiding.
    EXPECT_GT(model.captureGeneration.get(), started);
}

TEST_F(MenuBarSearchModelTest, WithoutAWallpaperWindowNothingIsCapturedAndTheColourStays) {
    ASSERT_TRUE(setUpAndSampleOnShow());
    const auto sampled = model.averageColorInfo.get();
    // The Dock owns the wallpaper window, so quitting it leaves the model nothing to capture from.
    world.quit(dock);
    settle();
    const int before = screenshots();
    model.updateAverageColorInfo(screenOf(display));
    settle();
    EXPECT_EQ(screenshots(), before);
    EXPECT_EQ(model.captureGeneration.get(), 1) << "no capture started";
    EXPECT_EQ(model.averageColorInfo.get(), sampled);

    // Hiding clears the old sample, which a missing wallpaper alone did not do, so the check below
    // cannot pass or fail on a leftover colour.
    panel.isShown.set(false);
    showPanel(display);
    pass(1s);
    EXPECT_EQ(model.averageColorInfo.get(), std::nullopt) << "shown without one, the colour stays absent";
}

}  // namespace
}  // namespace vell::test
