/*
 * Checks the functions that describe screens: notch, pointer, menu bar height and the frame of the
 * application menus. Heights and menu frames are cached per display, and a height that cannot be
 * read gets a retry in the background. The tests therefore arm a set number of failures in the
 * window server, move virtual time by hand, and read from the log and the caches which path was
 * taken. Menu frames are checked by disabling a menu, so that a cached frame and a fresh one
 * differ.
 */
#include "Platform/StatusBar/StatusBar.h"
#include "Vell/Foundation/DisplayCache.h"
#include "tests/Vell/Foundation/ScreenGeometryFixture.h"

#include <gmock/gmock.h>

#include <thread>

namespace vell {
namespace {

using namespace ScreenGeometry;
using std::chrono::milliseconds;
using testing::ElementsAre;

using test::ScreenGeometryTest;

TEST_F(ScreenGeometryTest, DescribesTheNotchOfANotchedScreenOnly) {
    const Screen macBook = screenOf(builtIn);
    EXPECT_EQ(displayID(macBook), builtIn);
    EXPECT_TRUE(hasNotch(macBook));
    // The y coordinate counts from the bottom: a notch 32 high at the top of a screen 982 high
    // starts at 950.
    EXPECT_EQ(frameOfNotch(macBook), makeRect(661, 982 - 32, 190, 32));

    const Screen plain = screenOf(attachExternal());
    EXPECT_FALSE(hasNotch(plain));
    EXPECT_EQ(frameOfNotch(plain), std::nullopt);
}

TEST_F(ScreenGeometryTest, FindsTheScreenUnderThePointerAndTheOneWithTheActiveMenuBar) {
    const sim::DisplayID external = attachExternal();
    // Gives 0 when no screen lies under the pointer, as for the point left of both displays.
    const auto screenUnder = [&](Point pointer) {
        world.warpPointer(pointer);
        const auto screen = screenWithMouse();
        return screen ? screen->displayID : 0;
    };
    EXPECT_EQ(screenUnder({100, 500}), builtIn);
    EXPECT_EQ(screenUnder({1600, 100}), external);
    EXPECT_EQ(screenUnder({1512, 10}), external) << "a frame's right edge lies outside it";
    EXPECT_EQ(screenUnder({-50, 10}), 0u);

    EXPECT_EQ(screenWithActiveMenuBar()->displayID, builtIn);
    world.setActiveMenuBarDisplay(external);
    EXPECT_EQ(screenWithActiveMenuBar()->displayID, external);
}

TEST_F(ScreenGeometryTest, ReadsTheMenuBarHeightOnceAndThenAnswersFromTheCache) {
    const Screen macBook = screenOf(builtIn);
    EXPECT_EQ(getMenuBarHeight(macBook), 37);
    EXPECT_THAT(messages(), ElementsAre("getMenuBarHeight: display=" + std::to_string(builtIn) +
                                        " liveHeight=37.0 windowID=" + std::to_string(menuBarWindowOf(builtIn))));
    EXPECT_EQ(lastLevel(), LogLevel::debug);

    // The armed failure serves twice. Still being armed after the next read, it proves that the
    // height came from the cache; once the cache is emptied, it makes the read fail, which proves
    // that the window list is asked again.
    failMenuBarWindowLists(1);
    EXPECT_EQ(getMenuBarHeight(macBook), 37);
    EXPECT_FALSE(world.faults().empty()) << "no window list was read";
    invalidateMenuBarHeightCache();
    EXPECT_EQ(getMenuBarHeight(macBook), std::nullopt);
}

TEST_F(ScreenGeometryTest, AMenuBarThatCannotBeReadIsRetriedOnceHalfASecondLater) {
    const Screen macBook = screenOf(builtIn);
    const std::string display = std::to_string(builtIn);
    // One failure for each of the two reads, at 0 and 100 ms, so the list works again when the
    // retry comes at 500 ms.
    failMenuBarWindowLists(2);
    EXPECT_EQ(getMenuBarHeight(macBook), std::nullopt);
    time.advance(milliseconds(100));
    EXPECT_EQ(getMenuBarHeight(macBook), std::nullopt);
    const std::string warning = "getMenuBarHeight: display=" + display + " no menu bar window found, scheduling retry";
    EXPECT_THAT(messages(), ElementsAre(warning, warning));
    EXPECT_EQ(lastLevel(), LogLevel::error) << "a warning, which the system log keeps among its errors";

    // This brings the clock to 600 ms, when a retry scheduled by the second read would be due too.
    // The log holds just one success, so a read does not add a retry while one is pending.
    time.advance(milliseconds(500));
    EXPECT_THAT(messages(), ElementsAre(warning, warning, "getMenuBarHeight: retry succeeded for display=" + display +
                                                              " height=37.0"));

    failMenuBarWindowLists(1);
    EXPECT_EQ(getMenuBarHeight(macBook), 37) << "from the cache, without a window list";
    EXPECT_EQ(getMenuBarHeightEstimate(macBook), 37);
    EXPECT_EQ(messages().back(), "getMenuBarHeightEstimate: display=" + display + " live=37.0");
}

TEST_F(ScreenGeometryTest, AFailedRetryLeavesNoTraceAndTheNextReadTriesAgain) {
    const Screen macBook = screenOf(builtIn);
    // The read uses up the first failure and its retry the second.
    failMenuBarWindowLists(2);
    EXPECT_EQ(getMenuBarHeight(macBook), std::nullopt);
    time.advance(milliseconds(500));
    EXPECT_EQ(messages().size(), 1u) << "the failed retry says nothing";

    // Fails this read but not its retry. The success below shows that a failed retry does not
    // leave the display marked as pending, which would keep new retries from being scheduled.
    failMenuBarWindowLists(1);
    EXPECT_EQ(getMenuBarHeight(macBook), std::nullopt);
    EXPECT_EQ(messages().size(), 2u);
    time.advance(milliseconds(500));
    EXPECT_THAT(messages().back(), testing::HasSubstr("retry succeeded")) << "a new retry was scheduled";
}

TEST_F(ScreenGeometryTest, EstimatesFromTheNotchOrTheStatusBarWhenNothingCanBeRead) {
    const sim::DisplayID external = attachExternal();
    // More failures than the test has reads, so both estimates have to fall back: the notched
    // screen to 37, the plain one to the thickness of the status bar, 24.
    failMenuBarWindowLists(100);
    EXPECT_EQ(getMenuBarHeightEstimate(screenOf(builtIn)), 37);
    EXPECT_EQ(messages().back(), "getMenuBarHeightEstimate: display=" + std::to_string(builtIn) +
                                     " FALLBACK hasNotch=true fallback=37.0");
    EXPECT_EQ(lastLevel(), LogLevel::notice);
    EXPECT_EQ(getMenuBarHeightEstimate(screenOf(external)), platform.statusBar().thickness());
    EXPECT_EQ(messages().back(), "getMenuBarHeightEstimate: display=" + std::to_string(external) +
                                     " FALLBACK hasNotch=false fallback=24.0");
}

TEST_F(ScreenGeometryTest, TheMenuFrameIsTheUnionOfTheFrontmostApplicationsEnabledMenus) {
    const Screen macBook = screenOf(builtIn);
    EXPECT_EQ(getApplicationMenuFrame(macBook), menusOf(finder));
    // Index 6 is the last of Finder's seven menus, so the union now ends at the sixth. The next
    // line computes the frame directly, because the call above has left the wider one in the
    // cache.
    disableMenu(finder, 6);
    EXPECT_EQ(computeApplicationMenuFrame(macBook), menusOf(finder, 6));
    world.setActivationPolicy(finder, ActivationPolicy::accessory);
    EXPECT_EQ(computeApplicationMenuFrame(macBook), std::nullopt) << "no menu bar at the corner";
}

TEST_F(ScreenGeometryTest, TheMenuFrameIsCachedUntilTheFrontmostApplicationChanges) {
    const Screen macBook = screenOf(builtIn);
    // Launching does not bring Notes to the front; the next read still gives Finder's menus.
    const sim::Pid notes = launch("com.apple.notes");
    EXPECT_EQ(getApplicationMenuFrame(macBook), menusOf(finder));
    disableMenu(finder, 6);
    EXPECT_EQ(getApplicationMenuFrame(macBook), menusOf(finder)) << "from the cache";
    EXPECT_EQ(getApplicationMenuFrame(macBook, true), menusOf(finder, 6)) << "bypassing it";
    EXPECT_EQ(getApplicationMenuFrame(macBook), menusOf(finder)) << "a bypassing read stores nothing";

    world.activate(notes);
    EXPECT_EQ(getApplicationMenuFrame(macBook), menusOf(notes));
    world.activate(finder);
    // Six menus and not seven: the frame stored for Finder at the start did not survive the switch
    // to Notes and back.
    EXPECT_EQ(getApplicationMenuFrame(macBook), menusOf(finder, 6)) << "back to the same process empties it again";

    world.quit(notes);
    world.quit(finder);
    EXPECT_EQ(getApplicationMenuFrame(macBook), std::nullopt) << "none is never cached";
    const sim::Pid another = launch("com.apple.mail");
    world.activate(another);
    EXPECT_EQ(getApplicationMenuFrame(macBook), menusOf(another)) << "from none to one empties it";
}

TEST_F(ScreenGeometryTest, AnotherScreenTakesTheMenuFrameToItsLeftEdge) {
    const sim::DisplayID external = attachExternal();
    const Screen macBook = screenOf(builtIn);
    const Screen other = screenOf(external);
    // Read while all seven menus are enabled. Disabling one afterwards gives the cached and the
    // fresh frame different widths, so the two checks below can tell which of them was moved.
    const Rect cached = *getApplicationMenuFrame(macBook);
    disableMenu(finder, 6);
    const Rect fresh = menusOf(finder, 6);

    EXPECT_EQ(computeApplicationMenuFrame(other), makeRect(other.frame.minX(), fresh.minY(), fresh.width(), fresh.height()))
        << "its own menus' frame, moved";
    // A full-screen space shows no menu bar on the external display. The result has the width of
    // all seven menus, so it comes from the main screen's cached frame and not from a new reading.
    world.switchSpace(external, world.addSpace(external, sim::SpaceKind::fullScreen));
    EXPECT_EQ(computeApplicationMenuFrame(other), makeRect(other.frame.minX(), cached.minY(), cached.width(), cached.height()))
        << "no menu bar to read there: the main screen's frame, moved";
}

TEST_F(ScreenGeometryTest, PruningDropsWhatBelongsToDisplaysThatAreGone) {
    const sim::DisplayID external = attachExternal();
    const Screen macBook = screenOf(builtIn);
    const Screen other = screenOf(external);
    getMenuBarHeight(macBook);
    getApplicationMenuFrame(macBook);
    getApplicationMenuFrame(other);
    // The failed read leaves a retry pending for the external display. Time does not move before
    // the pruning, so the retry cannot have cleared itself and the empty set below is the
    // pruning's work.
    failMenuBarWindowLists(1);
    EXPECT_EQ(getMenuBarHeight(other), std::nullopt);

    world.detachDisplay(external);
    pruneDisplayCaches();
    {
        // Each cache is read under its own lock, and the block releases the first lock before the
        // second is taken.
        DisplayCache& cache = DisplayCache::shared();
        std::lock_guard lock(cache.lock);
        EXPECT_THAT(cache.menuBarHeights, ElementsAre(testing::Key(builtIn)));
        EXPECT_THAT(cache.menuFrames, ElementsAre(testing::Key(builtIn)));
    }
    {
        PendingHeightRetries& pending = PendingHeightRetries::shared();
        std::lock_guard lock(pending.lock);
        EXPECT_TRUE(pending.displays.empty());
    }
}

using ScreenGeometryDeathTest = ScreenGeometryTest;

TEST_F(ScreenGeometryDeathTest, AssertsThatItRunsOnTheMainThread) {
    // In this style the test program is started anew for the dying statement instead of only being
    // forked, which suits a statement that starts a thread.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(std::thread([] { screenWithMouse(); }).join(), "main actor");
}

}  // namespace
}  // namespace vell
