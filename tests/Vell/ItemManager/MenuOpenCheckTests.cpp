/*
 * Asks the item manager whether an item's menu is open, on a simulated bar, and checks both the
 * answers and the debug lines that show how each was reached. A window counts while it was first
 * seen recently or while the pointer is over it, subject to its owner, title, level and size. Two
 * pieces of state carry over between questions: the windows seen so far and the last answer. So a
 * test that needs a window to count as new asks once before opening it, and moves time on before
 * it asks again.
 */
#include "Platform/Events/Cursor.h"
#include "tests/Vell/ItemManager/DividersOnBarFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace vell::test {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;
using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::Not;

// The default MacBook's bar with the hidden section shown and a published cache, asked whether a menu of an item
// is open.
class MenuOpenCheckTest : public DividersOnBarTest {
protected:
    // The order matters: the section is shown and settled before the cache is built, so the cache
    // sees its items on screen. The log is emptied last, so that a test finds only the lines its
    // own questions cause.
    MenuOpenCheckTest() {
        managers->menuBarManager()->section(MenuBarSectionName::hidden)->show(false);
        settle();
        finish(manager.cacheItemsRegardless(std::nullopt, {.resolveSourcePID = true}));
        settle();
        logLines.sinceLastLook();
    }

    // Asks once and waits for the answer, without moving time.
    bool menuOpen() { return askTogether(1).front(); }
    // The answers of callers that ask at the same moment.
    std::vector<bool> askTogether(int callers) {
        // Every task is started before the loop below runs any of them to the end, which is what
        // lets a second caller meet a probe still under way.
        std::vector<TaskHandle<bool>> handles;
        for (int caller = 0; caller < callers; ++caller) handles.push_back(startTask(loop, manager.isAnyItemMenuOpen()));
        const auto finished = [&] {
            return std::all_of(handles.begin(), handles.end(), [](const auto& handle) { return handle.isFinished(); });
        };
        // Work may wait on virtual time or on the run loop, so each pass drives both. The 20
        // milliseconds bound one wait on the loop, not the whole answer.
        while (!finished()) {
            time.runUntilIdle();
            runUntil(loop, finished, milliseconds(20));
        }
        std::vector<bool> answers;
        for (const auto& handle : handles) answers.push_back(handle.result());
        return answers;
    }
    sim::StatusItemID itemNamed(const std::string& autosaveName) const {
        for (const auto& item : world.statusItems()) {
            if (item.autosaveName == autosaveName) return item.id;
        }
        // An unknown name fails the test without stopping it, and the caller goes on with an empty
        // identifier.
        ADD_FAILURE() << autosaveName;
        return {};
    }
    // An on-screen item of an ordinary application with a menu, from the cache.
    const sim::StatusItem& shownAppItem() const {
        for (const MenuBarItem& cached : manager.itemCache.get().managedItems()) {
            const sim::StatusItem* item = world.statusItemWithWindow(cached.windowID);
            // The cache can name a window the simulated world does not have, so the pointer is
            // tested before the item is read. Items without a menu and Vell's own are passed over
            // too.
            if (!cached.isOnScreen || !item || item->menu.empty() || item->owner == vellPid()) continue;
            if (!world.process(item->owner)->bundleIdentifier.starts_with("com.apple.")) return *item;
        }
        throw std::runtime_error("no shown item of an application");
    }
    sim::Pid pidOf(const std::string& bundleIdentifier) const {
        return world.processWithBundleIdentifier(bundleIdentifier)->pid;
    }
    // Opens the item's menu with a click; the menu's window.
    WindowID openMenuOf(const std::string& autosaveName) {
        const Rect frame = frameOf(itemNamed(autosaveName));
        click({frame.midX(), frame.midY()});
        settle();
        // Takes the frontmost window for the menu, so it relies on the click having opened one and
        // on nothing opening above it.
        return world.windows().frontToBack().front();
    }
    // Lets the cached answer go stale.
    void later(Duration duration = milliseconds(300)) { time.advance(duration); }

    Cursor& cursor = platform.cursor();
};

TEST_F(MenuOpenCheckTest, AMenuCountsWhileRecentOrUnderThePointer) {
    // This first evaluation finds no menu, so the one opened next is new to the check and counts
    // as recent.
    EXPECT_FALSE(menuOpen()) << "nothing open";
    const WindowID menu = openMenuOf(shownAppItem().autosaveName);
    later();
    EXPECT_TRUE(menuOpen());
    EXPECT_THAT(logLines.sinceLastLook(), Contains(HasSubstr("DEBUG Found open menu window on fast path: PID " +
                                                             std::to_string(shownAppItem().owner))));
    // Forty seconds make the menu old, and the pointer is moved off it, so neither ground for
    // counting it is left. The window is still open, which is why it is logged as a persistent
    // candidate.
    later(seconds(40));
    cursor.warp({5, 500});
    EXPECT_FALSE(menuOpen());
    EXPECT_THAT(logLines.sinceLastLook(),
                Contains("DEBUG Menu open check: ignoring 1 persistent candidate window(s) [" + std::to_string(menu) + "]"));
    const Rect bounds = world.windows().find(menu)->bounds;
    // The menu is as old as before, so only the pointer can turn the answer. Without the wait that
    // follows, the false from just before would be reused.
    cursor.warp({bounds.midX(), bounds.midY()});
    later();
    EXPECT_TRUE(menuOpen()) << "under the pointer";
}

TEST_F(MenuOpenCheckTest, AMenuAlreadyOpenAtTheFirstEvaluationCountsAsOld) {
    openMenuOf(shownAppItem().autosaveName);
    // With the pointer away from the menu, its age alone decides.
    cursor.warp({5, 500});
    EXPECT_FALSE(menuOpen());
    // The first menu stays open and old, so the true below must come from this second window.
    world.openWindow(shownAppItem().owner, "", makeRect(100, 40, 200, 200), {.level = windowLevels::popUpMenu});
    later();
    EXPECT_TRUE(menuOpen()) << "a window first seen after the first evaluation is recent";
}

TEST_F(MenuOpenCheckTest, AnAnswerIsReusedForAQuarterSecondAndCallersShareOneProbe) {
    EXPECT_FALSE(menuOpen());
    EXPECT_THAT(logLines.sinceLastLook(), Not(Contains(HasSubstr("using cached result")))) << "nothing cached at first";
    // The limit is inclusive: an answer exactly 250 ms old is still reused.
    time.advance(milliseconds(250));
    EXPECT_FALSE(menuOpen());
    EXPECT_THAT(logLines.sinceLastLook(), Contains("DEBUG Menu open check: using cached result false"));
    // Brings the answer's age to at least 251 ms, so the two callers below cannot be given the old
    // false although a menu is now open.
    time.advance(milliseconds(1));
    openMenuOf(shownAppItem().autosaveName);
    const auto answers = askTogether(2);
    EXPECT_EQ(answers, (std::vector<bool>{true, true}));
    const auto lines = logLines.sinceLastLook();
    // The second caller joins the probe, or finds its answer cached when the probe was done before it asked.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "DEBUG Menu open check: joining in-flight probe") +
                  std::count(lines.begin(), lines.end(), "DEBUG Menu open check: using cached result true"),
              1);
    // However the second caller got its answer, only one probe may have started.
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& line) { return line.starts_with("DEBUG Checking for open menus"); }),
              1);
    // No time has passed since the shared probe, so its true is still fresh.
    EXPECT_TRUE(menuOpen());
    EXPECT_THAT(logLines.sinceLastLook(), Contains("DEBUG Menu open check: using cached result true"));
}

TEST_F(MenuOpenCheckTest, TitledControlCenterAndOverlayWindowsNeverCount) {
    EXPECT_FALSE(menuOpen());
    const sim::Pid rectangle = shownAppItem().owner;
    // Three windows at the pop-up level, each new since the first evaluation: one has a title, one
    // belongs to Control Center, and one is 1512 points wide.
    world.openWindow(rectangle, "Preferences", makeRect(100, 100, 200, 200), {.level = windowLevels::popUpMenu});
    world.openWindow(pidOf("com.apple.controlcenter"), std::nullopt, makeRect(300, 40, 200, 200), {.level = windowLevels::popUpMenu});
    const WindowID overlay = world.openWindow(rectangle, "", makeRect(0, 0, 1512, 491), {.level = windowLevels::popUpMenu});
    // The point (700, 300) lies inside the overlay, which spans 0 to 1512 by 0 to 491, and outside
    // the other two. The overlay is thus both recent and under the pointer and still does not
    // count.
    cursor.warp({700, 300});
    later();
    EXPECT_FALSE(menuOpen());
    const auto lines = logLines.sinceLastLook();
    EXPECT_THAT(lines, Contains(HasSubstr("DEBUG Skipping Control Center window: PID ")));
    // The count of 1 shows that the titled window and Control Center's were dropped before they
    // became candidates.
    EXPECT_THAT(lines, Contains("DEBUG Menu open check: ignoring 1 persistent candidate window(s) [" +
                                std::to_string(overlay) + "]"));
}

// The layout editor's popover hangs from an invisible point of Vell's at the status level; while it shows, the
// person's drags in the editor move items.
TEST_F(MenuOpenCheckTest, VellsOwnWindowsCountOnlyAsPopUpMenus) {
    EXPECT_FALSE(menuOpen());
    const WindowID anchor = world.openWindow(vellPid(), "", makeRect(756, 37, 1, 1), {.level = windowLevels::status});
    later();
    EXPECT_FALSE(menuOpen()) << "the anchor, first seen just now";
    const Rect bounds = world.windows().find(anchor)->bounds;
    // The centre of the one-point anchor is (756.5, 37.5), so the pointer is truly inside it.
    cursor.warp({bounds.midX(), bounds.midY()});
    later();
    EXPECT_FALSE(menuOpen()) << "the anchor, under the pointer";
    // The pointer stays at the anchor, far left of this window, so the menu counts by being
    // recent.
    world.openWindow(vellPid(), "", makeRect(1300, 37, 200, 120), {.level = windowLevels::popUpMenu});
    later();
    EXPECT_TRUE(menuOpen()) << "Vell's own menu";
}

TEST_F(MenuOpenCheckTest, AMenuOfAnItemControlCenterHostsIsFoundByAskingTheItemService) {
    EXPECT_FALSE(menuOpen());
    // The cache has not learnt who the hosted item belongs to.
    ItemCache cache = manager.itemCache.get();
    // Works on a copy of the cache, which takes effect only when it is set again below. An item
    // matches by the title in its tag or by its own, and loses its source process.
    for (auto& [section, items] : cache.storage) {
        for (MenuBarItem& item : items) {
            if (item.tag.title == "Item-1" || item.title == "Item-1") item.sourcePID.reset();
        }
    }
    manager.itemCache.set(cache);
    // The window belongs to the weather application, and with the source cleared no cached item
    // leads to that process. The answer has to come from resolving the one unresolved item, as the
    // log line confirms.
    world.openWindow(pidOf("com.apple.weather"), std::nullopt, makeRect(1200, 40, 200, 200), {.level = windowLevels::popUpMenu});
    later();
    EXPECT_TRUE(menuOpen());
    EXPECT_THAT(logLines.sinceLastLook(),
                Contains("DEBUG Menu open check: precise fallback resolving 1 unresolved window source PIDs"));
}

}  // namespace
}  // namespace vell::test
