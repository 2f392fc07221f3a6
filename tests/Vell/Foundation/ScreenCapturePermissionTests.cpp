/*
 * Checks how the screen capture permission is found out, remembered and requested. The check walks
 * the menu bar windows and lets the first suitable one decide by whether its title can be read;
 * only when none is suitable does it ask the system's preflight. The tests tell the two routes
 * apart by the number of preflights and by the log lines, as both can give the same answer.
 */
#include "tests/Vell/Foundation/ScreenCaptureFixture.h"

#include <fmt/format.h>
#include <gmock/gmock.h>

namespace vell {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The own item joins the inherited left and right ones, which makes the three windows that the log
// counts. Being rightmost it is met first, so the tests also show that it is skipped.
class ScreenCapturePermissionTest : public test::ScreenCaptureTest {
protected:
    // An item of Vell's own, rightmost.
    sim::StatusItemID own = addItem(vellPid(), "Vell.ControlItem.Visible", 1);

    // Builds the log line expected for the window that decides. The item and its owning process
    // must still exist in the simulated world, as both lookups are dereferenced. A withheld title
    // is logged as "nil".
    std::string decidingLine(sim::StatusItemID item, const char* title, bool hasTitle) const {
        return fmt::format("checkPermissions: windowID={} pid={} owner=\"{}\" title=\"{}\" → hasTitle={}",
                           windowNumberOf(item), world.statusItem(item)->owner,
                           world.process(world.statusItem(item)->owner)->name, title, hasTitle ? "true" : "false");
    }
};

TEST_F(ScreenCapturePermissionTest, TheFirstMenuBarWindowOfAnotherProcessDecidesByItsTitle) {
    EXPECT_TRUE(screenCapture.checkPermissions());
    EXPECT_THAT(messages("ScreenCapture"),
                ElementsAre("checkPermissions: checking 3 menu bar window(s) for title access",
                            decidingLine(right, "right", true)))
        << "the application's own item is passed over; the left item is never looked at";
    EXPECT_EQ(counters().preflights, 0);
}

TEST_F(ScreenCapturePermissionTest, AWithheldTitleAnswersNoWithoutAskingThePreflight) {
    world.setScreenCaptureAllowed(false);
    EXPECT_FALSE(screenCapture.checkPermissions());
    EXPECT_THAT(messages("ScreenCapture"), Contains(decidingLine(right, "nil", false)));
    EXPECT_EQ(counters().preflights, 0);
}

TEST_F(ScreenCapturePermissionTest, AWindowWhoseOwnerIsNoApplicationDecidesToo) {
    // The process keeps running and keeps its windows, but can no longer be looked up as an
    // application. A known own application is enough to tell that the window is foreign, so it
    // still decides.
    workspace.hide(app);
    world.setScreenCaptureAllowed(false);
    EXPECT_FALSE(screenCapture.checkPermissions());
    EXPECT_EQ(counters().preflights, 0);
}

TEST_F(ScreenCapturePermissionTest, WindowsOfNoApplicationAtAllArePassedOver) {
    workspace.hide(app);
    // With Vell itself hidden as well, no window can be told from an own one. All are passed over
    // and the single preflight gives the answer, which is yes because capture has not been
    // disallowed here.
    workspace.hide(vellPid());
    EXPECT_TRUE(screenCapture.checkPermissions());
    EXPECT_EQ(counters().preflights, 1) << "neither the owner nor the application is known: the next window";
}

// Quitting the other application takes its items away, so the two own items are the only menu bar
// windows left to check.
class OwnItemsOnlyTest : public test::ScreenCaptureTest {
protected:
    OwnItemsOnlyTest() {
        world.quit(app);
        addItem(vellPid(), "Vell.ControlItem.Visible", 1);
        addItem(vellPid(), "Vell.ControlItem.Hidden", 2);
    }
};

TEST_F(OwnItemsOnlyTest, WithOnlyOwnItemsThePreflightAnswers) {
    for (const bool allowed : {true, false}) {
        world.setScreenCaptureAllowed(allowed);
        EXPECT_EQ(screenCapture.checkPermissions(), allowed);
        EXPECT_EQ(messages("ScreenCapture").back(),
                  std::string("checkPermissions: no suitable non-owned windows found, fallback "
                              "CGPreflightScreenCaptureAccess() → ") +
                      (allowed ? "true" : "false"));
    }
    // The log grows over both rounds: its front is still the first line of the first round, while
    // its back was the latest answer each time.
    EXPECT_THAT(messages("ScreenCapture").front(), "checkPermissions: checking 2 menu bar window(s) for title access");
    EXPECT_EQ(counters().accessPrompts, 0) << "the test never prompts";
}

TEST_F(ScreenCapturePermissionTest, TheCachedTestRunsOnceUntilReset) {
    EXPECT_TRUE(screenCapture.cachedCheckPermissions(false));
    world.setScreenCaptureAllowed(false);
    const auto logged = messages("ScreenCapture").size();
    EXPECT_TRUE(screenCapture.cachedCheckPermissions(false)) << "the first answer stands";
    EXPECT_EQ(messages("ScreenCapture").size(), logged) << "and is returned silently";
    EXPECT_EQ(messages("ScreenCapture").back(),
              "cachedCheckPermissions: computed fresh result = true (reset=false, wasCached=false)");

    // A reset computes the answer again although one is cached, and the new answer replaces it:
    // the plain call below now returns false as well.
    EXPECT_FALSE(screenCapture.cachedCheckPermissions(true));
    EXPECT_EQ(messages("ScreenCapture").back(),
              "cachedCheckPermissions: computed fresh result = false (reset=true, wasCached=true)");
    EXPECT_FALSE(screenCapture.cachedCheckPermissions(false));
}

TEST_F(ScreenCapturePermissionTest, TheRequestAsksForContentAndReturnsAtOnce) {
    // Declared before the requester, which uses it and so must be destroyed first.
    SimulatedScreenCaptureKit kitOnLoop{vell, loop};  // answers only when the test lets the loop run
    ScreenCapture requester{kitOnLoop, bridging, workspace, windowCapture};
    world.setScreenCaptureAllowed(false);
    requester.requestPermissions();
    requester.requestPermissions();
    EXPECT_EQ(counters().contentFetches, 0) << "nothing has been answered yet";
    EXPECT_THAT(messages("ScreenCapture"), ElementsAre("requestPermissions: requesting screen capture access",
                                                       "requestPermissions: requesting screen capture access"));
    time.runUntilIdle();
    // Two requests are not merged into one. Capture is disallowed, so each of them also leads to a
    // prompt.
    EXPECT_EQ(counters().contentFetches, 2) << "each request is one content request";
    EXPECT_EQ(counters().accessPrompts, 2);
}

}  // namespace
}  // namespace vell
